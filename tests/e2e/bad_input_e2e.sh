#!/usr/bin/env bash
# Bad input: start paths that do not exist (a 300-character setting, a missing
# folder, "?", an unmapped drive) reopen the editor with "Pfad nicht gefunden"; a
# DIR.$$$ left by an ended run holds no pick of this one; a program folder that cannot
# be written and a settings file that cannot be written stop the run with the
# input/output error report, exit code 2 and the terminal restored.
source "$(dirname "$0")/lib.sh" "$1"

use_drive_m
mkdir -p "$M/Filme/Action"
settings_for_filme "M:\\$(printf 'x%.0s' $(seq 297))"
# One whole record naming M:\Filme\Action, then a tail that is no record.
{ printf '\x0fM:\\Filme\\Action'; head -c 250 /dev/zero; head -c 100 /dev/urandom; } >"$RUN/DIR.\$\$\$"

start_program
wait_row 7 "Such-StartPfad"
wait_cursor 1 8                      # the stored path does not exist: the editor opened
key Enter
wait_row 9 "Pfad nicht gefunden"
wait_row 8 '...'                     # still too long for the field: shown shortened
key Home                             # a key that starts the edit of the cut path
for pair in 'm:\gibtsnicht|M:\GIBTSNICHT' 'm:\fil?e|M:\FIL?E\' 'q:\filme|Q:\FILME'; do
  typed=${pair%%|*} shown=${pair#*|}
  wait_cursor 1 8
  type_text "$typed"                 # the first key replaces the proposal
  wait_row 8 "$typed"
  key Enter
  wait_row 8 "$shown"
  wait_row 9 "Pfad nicht gefunden"
done
wait_cursor 1 8
type_text '*'
wait_row 8 '*'
key Enter
wait_row 2 'M:\*'                    # the folder part of the stored path
key Escape
wait_row 8 'M:\*\'                   # the pattern: the old records are no pick
[ "$(stat -c %s "$RUN/DIR.\$\$\$")" -eq 0 ] || fail "DIR.\$\$\$ holds an old record"
wait_cursor 1 8
key Escape
wait_row 25 'Weiter mit <Enter>'
key Enter
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$T/exit.main")"
[ ! -e "$RUN/DIR.\$\$\$" ] || fail "DIR.\$\$\$ left behind"
[ ! -e "$M/Filme/kat.db" ] || fail "a database was written"

# A settings file that cannot be written when "Quelle" is saved.
rm -f "$RUN/Protokoll.TXT" "$RUN/Liste.txt" "$T/exit.main"
tm kill-server 2>/dev/null || true
set_key Quelle ''
start_program
wait_cursor 1 8
rm "$INI" && mkdir "$INI"
type_text 'm:\filme'
wait_row 8 'm:\filme'
key Enter
[ "$(wait_exit)" = 2 ] || fail "exit code $(cat "$T/exit.main"), not 2"
wait_for "Datei: $(program_path "$RUN")\\vorla-sql.INI"
terminal_restored || fail "terminal left in raw mode"
[ ! -e "$RUN/DIR.\$\$\$" ] || fail "DIR.\$\$\$ left behind after the error stop"
[ ! -e "$RUN/STMT.TXT" ] || fail "a conversion started"

# A program folder that cannot be written: nothing is created, nothing half-written.
rm -rf "$INI" "$RUN/Protokoll.TXT" "$RUN/Liste.txt" "$T/exit.main"
tm kill-server 2>/dev/null || true
if [ "$(id -u)" = 0 ]; then
  mkdir "$RUN/Liste.txt"             # root writes anywhere: make the first run file fail
else
  chmod a-w "$RUN"
fi
start_program
[ "$(wait_exit)" = 2 ] || fail "exit code $(cat "$T/exit.main"), not 2"
wait_for "Datei: $(program_path "$RUN")\\Liste.txt"
wait_for "Programm abgebrochen."
terminal_restored || fail "terminal left in raw mode"
chmod u+w "$RUN"
# The one-copy lock file of the runs before stays where it is.
files=$(ls -A "$RUN" | grep -vx '\.Ormakon\.lock' | sort | tr '\n' ' ')
[ "$files" = "Liste.txt vorla-sql " ] || [ "$files" = "vorla-sql " ] || fail "files were written: $files"
pass
