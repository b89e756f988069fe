#!/usr/bin/env bash
# A conversion typed in lower case: the path is normalised and takes its last part's
# case from the disk, the counters and the result show, the table and the protocol
# hold what they should, and "Quelle" is written once for two conversions.
source "$(dirname "$0")/lib.sh" "$1"

use_drive_m
make_movie "$M/Filme/Alpha (2001)" Action 8.5 2001
make_movie "$M/Filme/beta (1999)" Drama 64 1999
make_movie "$M/Filme/Serie/Teil 1 (2010)" Krimi 9.1 2010
mkdir -p "$M/Filme/Leer (2000)" "$M/Filme/Kurz (2002)"
echo "noch nichts" >"$M/Filme/Leer (2000)/liesmich.txt"
printf '<movie><year>2002</year></movie>\r\n' >"$M/Filme/Kurz (2002)/movie.xml"

settings_for_filme ""

start_program
wait_row 7 "Such-StartPfad (Quelle) (* für Wahl):"
wait_cursor 1 8
type_text 'm:\filme'
wait_row 8 'm:\filme'
key Enter
wait_row 17 "Fehlerfrei :)"
wait_cursor 1 8   # the editor waits again
[ "$(row 8 | sed 's/ *$//')" = 'M:\Filme\' ] || fail "row 8: $(row 8)"
[ "$(row 11)" = "Verzeichnisse:    6" ] || fail "row 11: $(row 11)"
[ "$(row 12)" = "XML-Dateien:      4" ] || fail "row 12: $(row 12)"
[ "$(row 13)" = "Leere XML:        1" ] || fail "row 13: $(row 13)"
[ "$(row 14)" = "Leere Dir:        3" ] || fail "row 14: $(row 14)"
wait_row 16 'Schreibe M:\Filme\kat.db'

rows=$(sqlite3 -separator '|' "$M/Filme/kat.db" "SELECT Genre, Year, Rating, Folder FROM Movies ORDER BY rowid;")
expected='Action|2001|4|Alpha (2001)
Drama|1999|3|beta (1999)
 |2002| |Kurz (2002)
Krimi|2010|5|Serie/Teil 1 (2010)'
[ "$rows" = "$expected" ] || fail "table rows:
$rows"

[ "$(ini_value Quelle)" = '"M:\Filme\"' ] || fail "Quelle: $(ini_value Quelle)"
# A second conversion with the same path must not write "Quelle" again: a changed
# value in the file survives it.
set_key Quelle '"M:\Filme\ "'
key Enter
poll "[ \$(grep -ac 'fehlerfrei erzeugt' '$RUN/Protokoll.TXT') -eq 2 ]" || fail "no second conversion"
[ "$(ini_value Quelle)" = '"M:\Filme\ "' ] || fail "Quelle written again: $(ini_value Quelle)"

tr -d '\r' <"$RUN/Protokoll.TXT" | sed -n '1,13p' | sed '2s/.*/<date>/' >"$T/protocol"
cat >"$T/expected" <<'LOG'

<date>

Dir ohne XML: M:\Filme\
Dir ohne XML: M:\Filme\Leer (2000)\
Dir ohne XML: M:\Filme\Serie\
"Leere XML":  M:\Filme\Kurz (2002)\movie.xml

6 Verzeichnisse
4 XML-Dateien
1 leere XML
3 leere Dir

LOG
diff "$T/expected" "$T/protocol" >&2 || fail "protocol lines differ"
[ "$(tr -d '\r' <"$RUN/Protokoll.TXT" | sed -n '14,15p')" = '
M:\Filme\kat.db fehlerfrei erzeugt' ] || fail "protocol result lines"
[ "$(tr -d '\r' <"$RUN/STMT.TXT" | wc -l)" -eq 8 ] || fail "STMT.TXT lines"

key Escape
wait_row 25 "Weiter mit <Enter>"
key Enter
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$T/exit.main")"
[ ! -e "$RUN/DIR.\$\$\$" ] || fail "DIR.\$\$\$ left behind"
pass
