#!/usr/bin/env bash
# First start without a settings file: the file is created with its documentation
# header, the dialogue names what is missing, Liste.txt holds its three lines.
source "$(dirname "$0")/lib.sh" "$1"

start_program
wait_row 3 "Zieldb fehlt!"
wait_row 4 "Table fehlt!"
wait_row 7 "Zieldb und Table müssen in der INI"
wait_row 9 "gesetzt sein!"
wait_row 25 "Weiter mit <Enter>"
row 1 | grep -q "FILMDB" || fail "title bar without the name block"

[ -f "$INI" ] || fail "no settings file"
[ "$(wc -l <"$INI")" -eq 60 ] || fail "settings file has $(wc -l <"$INI") lines, not 60"
[ "$(wc -l <"$RUN/Liste.txt")" -eq 3 ] || fail "Liste.txt does not hold three lines"
grep -aq "^ProgrammPfad: $(program_path "$RUN" | sed 's/\\/\\\\/g')\\\\" "$RUN/Liste.txt" || fail "Liste.txt names no program path"
grep -aq $'berschrieben=TRUE\r$' "$RUN/Liste.txt" || fail "Liste.txt third line"
[ -f "$RUN/Protokoll.TXT" ] || fail "no protocol file"
[ ! -e "$RUN/DIR.\$\$\$" ] || fail "DIR.\$\$\$ created though the settings are incomplete"

key Enter
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$T/exit.main")"
terminal_restored || fail "terminal left in raw mode"
pass
