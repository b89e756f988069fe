# scenarios.sh - the Windows program and the Win32 console under Wine, driven through
# tmux. Sourced by scripts/windows-test.sh after wine_lib.sh; LINUX_PROGRAM is the
# Linux build of the same program, the reference for files it must write alike.
#
# Wine differs from Windows in a few places (see the Windows design notes); these tests
# send only what both give the same way: Home/End, the enhanced-key flag, Esc's
# character, Ctrl+C as a key, umlauts typed in tmux and right Ctrl/Alt are avoided.

# The Linux program's run on a folder: settings file made, then optionally a
# conversion with AutoStart; standard input from /dev/null ends it.
linux_run() {  # folder [Zieldb Table Quelle]
  local dir=$1
  mkdir -p "$dir/xdg" && chmod 700 "$dir/xdg"
  cp "$LINUX_PROGRAM" "$dir/vorla-sql"
  (cd "$dir" && XDG_RUNTIME_DIR=$dir/xdg ./vorla-sql </dev/null >/dev/null 2>&1) || true
  if [ $# -gt 1 ]; then
    local ini=$dir/vorla-sql.INI
    INI=$ini set_key Zieldb "$2"
    INI=$ini set_key "Table " "$3"
    INI=$ini set_key Quelle "\"$4\""
    INI=$ini set_key AutoStart TRUE
    (cd "$dir" && XDG_RUNTIME_DIR=$dir/xdg ./vorla-sql </dev/null >/dev/null 2>&1) || true
  fi
}

rows_of() { sqlite3 -separator '|' "$1" "SELECT HashCode, Genre, Year, Rating, Folder FROM MovieData ORDER BY rowid;"; }

test_first_start() {
  scenario first_start
  start
  wait_for "Zieldb fehlt!"
  row 1 | grep -qF "Vorla-SQL  V1.06 05/12" || fail "title bar: $(row 1)"
  wait_row 25 "Weiter mit <Enter>"
  key Enter
  [ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$S/exit.main")"
  linux_run "$S/linux"
  cmp "$INI" "$S/linux/vorla-sql.INI" || fail "settings file differs from the Linux program's"
  [ "$(sed -n 2p "$RUN/Liste.txt" | tr -d '\r')" = "ProgrammPfad: $(program_path "$RUN")\\" ] ||
    fail "Liste.txt: $(sed -n 2p "$RUN/Liste.txt")"
  echo "PASS: first start writes the settings file byte for byte like the Linux program"
}

test_conversion() {
  scenario conversion
  cp -r "$ROOT/sample" "$S/Filme"
  make_settings
  set_key Zieldb katalog.db
  set_key "Table " MovieData
  start
  wait_row 7 "Such-StartPfad"
  type_text "$(program_path "$S")\\filme\\"
  key Enter
  poll "screen | grep -qF 'Fehlerfrei :)'" 90 || fail "no Fehlerfrei :)"
  local counters
  counters=$(screen | sed -n '11,14p' | tr -s ' ')
  [ "$counters" = "Verzeichnisse: 41
XML-Dateien: 31
Leere XML: 2
Leere Dir: 11" ] || fail "counters: $counters"
  key Escape
  wait_row 25 "Weiter mit <Enter>"
  key Enter
  [ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$S/exit.main")"

  cp -r "$ROOT/sample" "$S/linux-filme"
  linux_run "$S/linux" katalog.db MovieData "C:$(tr / '\\' <<<"$S/linux-filme")\\"
  [ -f "$S/linux-filme/katalog.db" ] || fail "the Linux program wrote no database"
  rows_of "$S/Filme/katalog.db" >"$S/rows.windows"
  rows_of "$S/linux-filme/katalog.db" >"$S/rows.linux"
  [ "$(wc -l <"$S/rows.windows")" -eq 31 ] || fail "$(wc -l <"$S/rows.windows") rows, not 31"
  diff "$S/rows.linux" "$S/rows.windows" >&2 || fail "table rows differ from the Linux program's"
  echo "PASS: a typed conversion of the sample tree fills the table like the Linux program"
}

test_chooser_and_capture() {
  scenario chooser
  mkdir -p "$S/Filme/Action" "$S/Filme/Drama"
  make_settings
  set_key Zieldb katalog.db
  set_key "Table " MovieData
  # Here the "*" comes with the stored path; test_us_layout types it.
  set_key Quelle "\"$(program_path "$S/Filme")\\*\""
  start
  wait_row 7 "Such-StartPfad"
  capture_to_m1
  grep -aq "Such-StartPfad" "$RUN/M1.TXT" || fail "M1.TXT does not show the dialogue"

  wait_row 8 '\Filme\*'
  key Enter
  wait_row 3 '<DIR> ..'
  key Down
  wait_row 24 'Zum Unterverzeichnis'
  key F2
  wait_row 8 '\FILME\ACTION\'
  key Escape
  wait_row 25 "Weiter mit <Enter>"
  key Enter
  [ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$S/exit.main")"
  [ ! -e "$RUN/DIR.\$\$\$" ] || fail "DIR.\$\$\$ left behind"
  echo "PASS: Shift+F10 writes M1.TXT; the chooser opens on * and F2 picks a folder"
}

test_second_copy() {
  scenario second_copy
  start main
  wait_row 25 "Weiter mit <Enter>"
  local before
  before=$(cd "$RUN" && md5sum ./*)
  start second
  wait_for "Abruch wg. Mehrfachaufruf" second
  key Enter second
  [ "$(wait_exit second)" = 0 ] || fail "second copy exit code $(cat "$S/exit.second")"
  [ "$(cd "$RUN" && md5sum ./*)" = "$before" ] || fail "the second copy changed files"
  key Enter main
  [ "$(wait_exit main)" = 0 ] || fail "first copy exit code $(cat "$S/exit.main")"
  echo "PASS: a second copy is refused with the message box"
}

# Wine's terminal input types as a US keyboard does ("(" is Shift+9, "*" Shift+8), each
# event with its character, as Windows gives them for a US layout: a path with
# "(1984) *" typed reaches the chooser on the folder typed, and the pick converts.
test_us_layout() {
  scenario us_layout
  mkdir -p "$S/Filme/Solo (1984)/Extras (1984)"
  printf '<movie><year>1984</year></movie>\r\n%100s\r\n' "" >"$S/Filme/Solo (1984)/Extras (1984)/movie.xml"
  make_settings
  set_key Zieldb katalog.db
  set_key "Table " MovieData
  start
  wait_row 7 "Such-StartPfad"
  type_text "$(program_path "$S")\\Filme\\Solo (1984)\\Extras (1984) *"
  key Enter
  wait_row 3 '<DIR> ..'
  wait_for '<DIR> Extras (1984)'
  key Down
  wait_row 24 'Zum Unterverzeichnis'
  key F2
  wait_row 8 '\FILME\SOLO (1984)\EXTRAS (1984)\'
  key Enter
  poll "screen | grep -qF 'Fehlerfrei :)'" 60 || fail "no Fehlerfrei :)"
  key Escape
  wait_row 25 "Weiter mit <Enter>"
  key Enter
  [ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$S/exit.main")"
  [ "$(sqlite3 "$S/Filme/Solo (1984)/Extras (1984)/katalog.db" 'SELECT Year FROM MovieData;')" = 1984 ] ||
    fail "no row in the picked folder's database"
  echo "PASS: on a US layout \"(1984) *\" types as shown and reaches the chooser"
}

# The lines of a key log on one line.
keys_in() { tr -d '\r' <"$1" | tr '\n' ' ' | sed 's/ $//'; }

# Keys through the console backend and the decoder; Ctrl+C does not end the program.
test_console_keys() {
  scenario keys
  cp "$WIN/tests/windows/vorla-keylog.exe" "$RUN/"
  start main "wine vorla-keylog.exe keys.log"
  wait_for "Bereit."
  local k n=0
  for k in Up F2 S-F10 C-PPage S-DC M-x Escape Tab BTab a A 1 '!' '(' '*' '#' '^' , C-c b; do
    key "$k"
    n=$((n + 1))
    # Ctrl+C gives no key under Wine; the next key shows the program is still there.
    [ "$k" = C-c ] && n=$((n - 1)) && continue
    wait_row 2 "Taste $n:"
  done
  key F12
  [ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$S/exit.main")"
  local got
  got=$(keys_in "$RUN/keys.log")
  [ "$got" = "0+72 0+60 0+93 0+132 0+83 0+45 27 9 0+15 97 65 49 33 40 42 35 94 44 98 0+134" ] ||
    fail "keys: $got"
  echo "PASS: console keys decode as on Windows; Ctrl+C does not end the program"
}

# A standard input that is no console is read as bytes; its end ends the run.
test_byte_input() {
  scenario bytes
  cp "$WIN/tests/windows/vorla-keylog.exe" "$RUN/"
  (cd "$RUN" && printf 'a\033[21;2~\033[A\033' | wine vorla-keylog.exe keys.pipe >/dev/null 2>&1) ||
    fail "key log from a pipe failed"
  [ "$(keys_in "$RUN/keys.pipe")" = "97 0+93 0+72 27" ] || fail "pipe keys: $(cat "$RUN/keys.pipe")"
  printf 'x\r' >"$S/keys.in"
  (cd "$RUN" && wine vorla-keylog.exe keys.file <"$S/keys.in" >/dev/null 2>&1) || fail "key log from a file failed"
  [ "$(keys_in "$RUN/keys.file")" = "120 13" ] || fail "file keys: $(cat "$RUN/keys.file")"
  echo "PASS: piped and file input is read as bytes and its end ends the run"
}

# One run without a console that converts FOLDER by AutoStart into katalog.db; it must
# end by itself with exit code 0.
unattended_conversion() {  # folder
  make_settings
  set_key Zieldb katalog.db
  set_key "Table " MovieData
  set_key Quelle "\"$(program_path "$1")\\\""
  set_key AutoStart TRUE
  local rc=0
  (cd "$RUN" && timeout 60 wine vorla-sql.exe </dev/null >/dev/null 2>&1) || rc=$?
  [ "$rc" = 0 ] || fail "exit code $rc"
}

# Without a console (input and output redirected) AutoStart converts once and the end
# of input ends the run; a link back to an ancestor is not walked again. (Wine cannot
# make junctions; a host symbolic link shows it a folder of the same identity.)
test_unattended_loop() {
  scenario loop
  mkdir -p "$S/Filme/A/B"
  printf '<movie><genre>Drama</genre><year>2001</year><rating>8</rating></movie>\r\n%100s\r\n' "" \
    >"$S/Filme/A/movie.xml"
  ln -s ../.. "$S/Filme/A/B/zurueck"
  unattended_conversion "$S/Filme"
  grep -aq "fehlerfrei erzeugt" "$RUN/Protokoll.TXT" || fail "no successful conversion logged"
  [ "$(sqlite3 "$S/Filme/katalog.db" 'SELECT Folder FROM MovieData;')" = "A" ] ||
    fail "rows: $(sqlite3 "$S/Filme/katalog.db" 'SELECT Folder FROM MovieData;')"
  tr -d '\r' <"$RUN/Protokoll.TXT" | grep -qx '2 Verzeichnisse' || fail "folders: $(tr -d '\r' <"$RUN/Protokoll.TXT")"
  echo "PASS: an unattended run converts once, ends by itself and walks a link loop once"
}

# A folder vanishes while the tree is walked and read: the run goes through with every
# movie still there, and a movie it lost is named in the protocol, never dropped
# without a word.
test_vanishing_folder() {
  scenario vanishing
  local i g total=1200
  for ((i = 0; i < total; i++)); do
    g=$S/Filme/Genre$((i / 100))/Film$i
    mkdir -p "$g"
    printf '<movie><genre>Drama</genre><year>2001</year><rating>8</rating></movie>\r\n%100s\r\n' "" >"$g/movie.xml"
  done
  # The last genre folder goes once the conversion has begun.
  (
    for _ in $(seq 600); do
      grep -aq '^[0-9][0-9]\.[0-9][0-9]\.' "$RUN/Protokoll.TXT" 2>/dev/null && break
      sleep 0.05
    done
    rm -rf "$S/Filme/Genre11"
  ) &
  local remover=$!
  VORLASQL_THREADS=1 unattended_conversion "$S/Filme"
  wait "$remover"
  grep -aq "fehlerfrei erzeugt" "$RUN/Protokoll.TXT" || fail "no successful conversion logged"
  local rows named
  rows=$(sqlite3 "$S/Filme/katalog.db" 'SELECT count(*) FROM MovieData;')
  named=$(grep -ac 'nicht lesbar: .*Genre11' "$RUN/Protokoll.TXT" || true)
  [ "$rows" -ge $((total - 100)) ] || fail "only $rows rows"
  # Lost movies are named (the folder that could not be listed, or each file not read),
  # unless the whole folder was gone before the walk saw it.
  [ "$rows" -eq "$total" ] || [ "$named" -gt 0 ] || [ "$rows" -eq $((total - 100)) ] ||
    fail "$((total - rows)) movies lost, $named protocol lines name them"
  echo "PASS: a folder that vanishes mid-scan costs only its movies ($((total - rows)) of $total), each named ($named lines)"
}

test_command_line() {
  scenario command_line
  local rc=0
  (cd "$RUN" && wine vorla-sql.exe '/?' >"$S/out" 2>"$S/err") || rc=$?
  [ "$rc" = 0 ] || fail "/?: exit code $rc"
  grep -q $'^Aufruf: vorla-sql.exe .*\r$' "$S/out" || fail "/?: $(head -5 "$S/out")"
  ! grep -q VORLASQL_DRIVES "$S/out" || fail "/? names the Linux drive map"
  (cd "$RUN" && wine vorla-sql.exe --version >"$S/out" 2>"$S/err") || rc=$?
  [ "$rc" = 0 ] || fail "--version: exit code $rc"
  [ "$(tr -d '\r' <"$S/out" | sed -n 1p)" = "Vorla-SQL 1.06" ] && grep -q '^SQLite 3\.' "$S/out" ||
    fail "--version: $(cat "$S/out")"
  (cd "$RUN" && wine vorla-sql.exe -x >"$S/out" 2>"$S/err") || rc=$?
  [ "$rc" = 64 ] || fail "-x: exit code $rc, not 64"
  grep -qF 'unbekanntes Argument "-x"' "$S/err" || fail "-x: $(cat "$S/err")"
  [ "$(ls -A "$RUN")" = vorla-sql.exe ] || fail "files were written: $(ls -A "$RUN")"
  echo "PASS: /?, --version and an unknown argument print, give their exit codes and write no file"
}

# A movie folder deeper than 260 characters is walked, read and converted like any
# other.
test_long_paths() {
  scenario long_paths
  local rel="" i
  for i in 1 2 3 4 5 6 7 8 9 10; do rel+="Ein recht langer Ordnername Nummer $i/"; done
  rel+="Film (2001)"
  mkdir -p "$S/Filme/$rel"
  printf '<movie><genres><genre>Drama</genre></genres><year>2001</year></movie>\r\n%100s\r\n' "" \
    >"$S/Filme/$rel/movie.xml"
  unattended_conversion "$S/Filme"
  local rows
  rows=$(sqlite3 -separator '|' "$S/Filme/katalog.db" 'SELECT Genre, Year, Folder FROM MovieData;')
  [ "$rows" = "Drama|2001|$rel" ] || fail "rows: $rows"
  echo "PASS: a movie folder deeper than 260 characters converts with its row"
}

# The hash code is of the folder's real name in UTF-8, a UTF-16 file reads as its
# UTF-8 text, and the database gets genre and year with their references decoded.
test_information_files() {
  scenario information_files
  mkdir -p "$S/Filme/Müller/東京"
  printf '<movie><genres><genre>Sci-Fi &amp; Fantasy</genre></genres><year>2001</year></movie>\r\n%100s\r\n' "" |
    iconv -f UTF-8 -t UTF-16 >"$S/Filme/Müller/東京/movie.xml"
  unattended_conversion "$S/Filme"
  local rows
  rows=$(sqlite3 -separator '|' "$S/Filme/katalog.db" 'SELECT HashCode, Genre, Year, Folder FROM MovieData;')
  [ "$rows" = "f7ae5c8cd24f9310e3f0c63fb02eaa7d|Sci-Fi & Fantasy|2001|Müller/東京" ] || fail "rows: $rows"
  echo "PASS: a UTF-16 file with references converts, hashed by the folder's real name"
}

# Bad input on Windows: a Zieldb with folder parts lands in the start folder; a start
# path whose parts share a name keeps each part's own; a huge information file is read
# as its start; a settings file that is a folder, UTF-16 or UTF-8 with a mark; with
# FolderAsUtf8 STMT.TXT holds the table's bytes for a name outside Windows-1252.
test_bad_input() {
  scenario bad_input
  local xml='<movie><genres><genre>Drama</genre></genres><year>1953</year></movie>\r\n%100s\r\n'
  mkdir -p "$S/Filme/東京物語" "$S/Filme/Film/film/Gross"
  printf "$xml" "" >"$S/Filme/東京物語/movie.xml"
  printf "$xml" "" >"$S/Filme/Film/film/Gross/movie.xml"
  truncate -s 2G "$S/Filme/Film/film/Gross/movie.xml"
  wine_run() {  # one run without a console; prints its exit code, its line in $S/out
    local rc=0
    (cd "$RUN" && timeout 120 wine vorla-sql.exe </dev/null >"$S/out" 2>/dev/null) || rc=$?
    echo "$rc"
  }
  make_settings
  set_key "Table " MovieData
  set_key AutoStart TRUE
  set_key Quelle "\"$(program_path "$S/Filme")\\\""
  local db
  for db in '..\..\up.db' '../escape.db'; do
    set_key Zieldb "$db"
    [ "$(wine_run)" = 0 ] || fail "Zieldb $db: $(cat "$S/out")"
  done
  [ -f "$S/Filme/up.db" ] && [ -f "$S/Filme/escape.db" ] || fail "databases not in the start folder"
  [ -z "$(find "$S" "$T" -maxdepth 1 -name '*.db')" ] || fail "a database outside: $(find "$S" "$T" -maxdepth 1 -name '*.db')"

  set_key Zieldb katalog.db
  set_key Quelle "\"$(program_path "$S/Filme")\\Film\\film\""
  [ "$(wine_run)" = 0 ] || fail "Film\\film: $(cat "$S/out")"
  grep -aqF "\\Filme\\Film\\film\\katalog.db fehlerfrei erzeugt" "$RUN/Protokoll.TXT" ||
    fail "start path: $(grep -a 'fehlerfrei' "$RUN/Protokoll.TXT")"
  grep -aq 'nur der Anfang gelesen:  .*Gross.movie.xml' "$RUN/Protokoll.TXT" || fail "huge file not named"
  [ "$(sqlite3 "$S/Filme/Film/film/katalog.db" 'SELECT Genre, Folder FROM MovieData;')" = "Drama|Gross" ] ||
    fail "huge file's row"

  set_key Quelle "\"$(program_path "$S/Filme")\\\""
  set_key "Folder in UTF8 codieren" TRUE
  [ "$(wine_run)" = 0 ] || fail "FolderAsUtf8: $(cat "$S/out")"
  [ "$(sqlite3 "$S/Filme/katalog.db" "SELECT Folder FROM MovieData WHERE Folder LIKE '東%';")" = 東京物語 ] ||
    fail "table folder"
  grep -aqF "'東京物語'" "$RUN/STMT.TXT" || fail "STMT.TXT does not hold the table's bytes: $(grep -a 1953 "$RUN/STMT.TXT")"

  cp "$INI" "$S/ini.cp1252"
  { printf '\xEF\xBB\xBF'; iconv -f WINDOWS-1252 -t UTF-8 "$S/ini.cp1252"; } >"$INI"
  [ "$(wine_run)" = 0 ] || fail "UTF-8 settings file with a mark: $(cat "$S/out")"
  { printf '\xFF\xFE'; iconv -f WINDOWS-1252 -t UTF-16LE "$S/ini.cp1252"; } >"$INI"
  [ "$(wine_run)" = 1 ] || fail "UTF-16 settings file: exit code"
  grep -qF "INI ohne Abschnitt [Programm]: " "$S/out" || fail "UTF-16: $(cat "$S/out")"
  rm "$INI" && mkdir "$INI"
  [ "$(wine_run)" = 1 ] || fail "settings file as a folder: exit code"
  grep -qF "INI nicht lesbar: " "$S/out" || fail "folder: $(cat "$S/out")"
  echo "PASS: Zieldb, start path parts, a huge file, odd settings files and UTF-8 folder values as on Linux"
}
