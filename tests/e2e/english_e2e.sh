#!/usr/bin/env bash
# Sprache = english: a settings file without targets, a conversion, a failed load, a
# conversion that stops before the database and the chooser all read in English, on the
# screen, in the protocol and in Liste.txt.
source "$(dirname "$0")/lib.sh" "$1"

use_drive_m ";N=$T/n"
mkdir -p "$T/n/Serien" "$M/Leer/Neu"
make_movie "$M/Filme/Alpha (2001)" Action 8.5 2001
make_movie "$M/Filme/Serie/Teil 1 (2010)" Krimi 9.1 2010
mkdir -p "$M/Filme/Kurz (2002)"
printf '<movie><year>2002</year></movie>\r\n' >"$M/Filme/Kurz (2002)/movie.xml"
make_settings
set_key Sprache english

# As on a first start: the targets are missing.
start_program
wait_row 3 "Zieldb missing!"
wait_row 4 "Table missing!"
wait_row 7 "Zieldb and Table must be set in the INI file"
wait_row 9 "before a conversion!"
wait_row 25 "End of program:"
wait_row 25 "Press <Enter>"
grep -aq "^ProgramPath: " "$RUN/Liste.txt" || fail "Liste.txt names no program path"
grep -aq $'^Protocol: .* overwritten=TRUE\r$' "$RUN/Liste.txt" || fail "Liste.txt third line"
key Enter
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$T/exit.main")"

# A conversion.
set_key Zieldb kat.db
set_key "Table " Movies
set_key Quelle '"M:\Filme\"'
tm kill-server
rm "$T/exit.main"
start_program
wait_row 3 "Zieldb: kat.db in the start path"
wait_row 7 "Search start path (Quelle) (* to choose):"
wait_row 25 "<ESC> Quit"
wait_cursor 1 8
key Enter
wait_row 17 "No errors :)"
wait_cursor 1 8
[ "$(row 11)" = "Folders:          4" ] || fail "row 11: $(row 11)"
[ "$(row 12)" = "XML files:        3" ] || fail "row 12: $(row 12)"
[ "$(row 13)" = "Empty XML:        1" ] || fail "row 13: $(row 13)"
[ "$(row 14)" = "Empty dirs:       2" ] || fail "row 14: $(row 14)"
wait_row 16 'Writing M:\Filme\kat.db'
wait_row 22 "Empty XML/dirs in $(program_path "$RUN")\\Protokoll.TXT"
wait_row 23 "(Made anew)"
tr -d '\r' <"$RUN/Protokoll.TXT" | sed -n '4,16p' >"$T/protocol"
cat >"$T/expected" <<'LOG'
Dir without XML: M:\Filme\
Dir without XML: M:\Filme\Serie\
"Empty XML":  M:\Filme\Kurz (2002)\movie.xml

4 folders
3 XML files
1 empty XML
2 empty dirs


M:\Filme\kat.db made without errors
Catalogue made anew with 3 movies
LOG
diff "$T/expected" "$T/protocol" >&2 || fail "protocol lines differ"

# A load the database refuses.
hold_db_lock "$M/Filme/kat.db"
key Enter
wait_row 17 "Error in line no: "
wait_row 18 "database is locked"
wait_row 19 "SQL statements in $(program_path "$RUN")\\STMT.TXT"
poll "grep -aq '^Line no=[0-9]* error: SQLite Error 5 - database is locked' '$RUN/Protokoll.TXT'" ||
  fail "protocol has no error line"
poll "grep -aq '^Error making M:\\\\Filme\\\\kat.db' '$RUN/Protokoll.TXT'" || fail "protocol error lines"
grep -aq '^Failing line: ' "$RUN/Protokoll.TXT" || fail "protocol names no failing line"
release_db_lock

# A start folder without one movie file: the conversion stops before the database.
wait_cursor 1 8
type_text 'M:\Leer\'
key Enter
wait_row 17 "No XML file found"
wait_row 18 'in M:\Leer\'
wait_row 19 'M:\Leer\kat.db not changed'
poll "tr -d '\r' <'$RUN/Protokoll.TXT' | grep -qx 'Conversion stopped, M:\\\\Leer\\\\kat.db not changed'" ||
  fail "protocol has no closing line"
grep -aq '^No XML file found in M:\\Leer\\' "$RUN/Protokoll.TXT" || fail "protocol names no reason"

# The chooser: its help, a drive line with its kind and space, F2.
wait_cursor 1 8
type_text '*'
key Enter
wait_row 2 'M:\Filme\*'
wait_row 24 '<Enter> To the parent folder            <F2> Pick start path'
wait_row 24 '<ESC> Quit'
key Down
wait_row 24 '<Enter> Into the subfolder'
key C-PgDn                                  # the last line is drive N
wait_row 24 '<Enter> To the drive (root)'
screen | grep -q ' N:  Disk  ' || fail "drive N is not shown as a disk"
wait_row 23 'GB in all, '
wait_row 23 ' GB free'
key Enter
wait_row 3 '<DIR> Serien'
key F2
wait_row 8 'N:\SERIEN\'
key Escape
wait_row 25 "Press <Enter>"
key Enter
[ "$(wait_exit)" = 1 ] || fail "exit code $(cat "$T/exit.main"), not 1"
pass
