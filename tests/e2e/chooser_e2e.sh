#!/usr/bin/env bash
# "*" opens the folder chooser: Down, Enter into a folder, the parent line, a drive
# line and F2 work; the pick comes back into the start-path field; Esc ends the
# dialogue and DIR.$$$ is gone afterwards.
source "$(dirname "$0")/lib.sh" "$1"

N=$T/n
use_drive_m ";N=$N"
mkdir -p "$M/Filme/Action/Film A (2001)" "$M/Filme/Drama" "$N/Serien"
settings_for_filme

start_program
wait_row 8 'M:\Filme\'
wait_cursor 1 8
type_text '*'
wait_row 8 '*'
key Enter
wait_row 2 'M:\Filme\*'
[ -e "$RUN/DIR.\$\$\$" ] || fail "DIR.\$\$\$ missing while the dialogue runs"
wait_row 3 '<DIR> ..\..'
wait_row 24 'Zum übergeordneten Verzeichnis'
key Down
wait_row 24 'Zum Unterverzeichnis'
key Enter                                   # into Action
wait_row 2 'M:\Filme\Action\*'
wait_row 4 '<DIR> Film A (2001)'
key Enter                                   # the parent line: back to M:\Filme\.
wait_row 2 'M:\Filme\*'
wait_row 4 '<DIR> Action'
key C-PgDn                                  # the last line is drive N
wait_row 24 'Zum Laufwerk (Root)'
wait_row 23 'GB gesamt,'
key Enter
wait_row 2 'N:\*'
wait_row 3 '<DIR> Serien'
screen | grep -q '^ *M:  ' || fail "drive M has no line after leaving it"
key F2
wait_gone '<DIR> Serien'
wait_row 8 'N:\SERIEN\'
wait_cursor 1 8
key Escape
wait_row 25 'Weiter mit <Enter>'
[ ! -e "$RUN/DIR.\$\$\$" ] || fail "DIR.\$\$\$ still there after the dialogue"
[ "$(ini_value Quelle)" = '"M:\Filme\"' ] || fail "Quelle changed without a conversion"
key Enter
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$T/exit.main")"
pass
