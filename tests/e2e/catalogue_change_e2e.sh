#!/usr/bin/env bash
# What each run changed in the catalogue, through the real program and database: the
# numbers on the line for scripts and the movies in the protocol, for each kind of
# change; the guard against a load that removes too many, unattended on the edges of
# its thresholds and at the screen (J and N); VORHER.TXT putting the previous table back
# with the sqlite3 shell; --dry-run leaving every file as it was.
source "$(dirname "$0")/lib.sh" "$1"

use_drive_m
settings_for_filme
set_key AutoStart TRUE
F=$M/Filme
DB=$F/kat.db

run_out() {  # [env...] [-- args]: one unattended run, its line in $T/out; prints the exit code
  local rc=0 envs=() args=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do envs+=("$1"); shift; done
  [ "${1:-}" = -- ] && shift && args=("$@")
  (cd "$RUN" && env ${envs[@]+"${envs[@]}"} ./vorla-sql ${args[@]+"${args[@]}"} </dev/null >"$T/out" 2>"$T/stderr") || rc=$?
  echo "$rc"
}
# The protocol's lines after the last run's result, in UTF-8.
told() {
  tr -d '\r' <"$RUN/Protokoll.TXT" | iconv -f CP1252 -t UTF-8 |
    awk '/ fehlerfrei erzeugt$/ { out = ""; next } { out = out $0 "\n" } END { printf "%s", out }'
}
numbers() { sed -n 's/.*leere Dir, \([0-9]* neu, [0-9]* entfernt, [0-9]* geändert\): fehlerfrei$/\1/p' "$T/out"; }
rows() { sqlite3 -separator '|' "$DB" 'SELECT Folder, Genre, Year, Rating FROM Movies ORDER BY rowid;'; }

for m in "Alpha (2001)|Action|8|2001" "Beta (1999)|Drama|6|1999" "Gamma (2005)|Krimi|7|2005" \
         "Delta (2010)|Drama|5|2010" "Epsilon (1980)|Western|4|1980" "Zeta (1970)|Komödie|3|1970"; do
  IFS='|' read -r name genre rating year <<<"$m"
  make_movie "$F/$name" "$genre" "$rating" "$year"
done

# step what command counts expected-protocol-lines: one change, one run.
step() {
  local what=$1 change=$2 counts=$3 expected=$4 rc
  eval "$change"
  rc=$(run_out)
  [ "$rc" = 0 ] || fail "$what: exit code $rc: $(cat "$T/out" "$T/stderr")"
  [ "$(numbers)" = "$counts" ] || fail "$what: line for scripts: $(cat "$T/out")"
  [ "$(told)" = "$expected" ] || fail "$what: protocol:
$(told)
expected:
$expected"
}

step "no previous table" : "6 neu, 0 entfernt, 0 geändert" "Katalog neu angelegt mit 6 Filmen"
[ ! -e "$RUN/VORHER.TXT" ] || fail "VORHER.TXT without a previous table"
step "a previous table of another shape" \
  "sqlite3 '$DB' 'DROP TABLE Movies; CREATE TABLE Movies (Titel TEXT); INSERT INTO Movies VALUES (1);'" \
  "6 neu, 0 entfernt, 0 geändert" "Katalog neu angelegt mit 6 Filmen"
grep -aq '^Tabelle Movies hat andere Spalten als der Katalog: gilt als keine vorherige Tabelle' "$RUN/Protokoll.TXT" ||
  fail "the other shape is not named"
step "nothing changed" : "0 neu, 0 entfernt, 0 geändert" "0 neu, 0 entfernt, 0 geändert"
step "only a file's time" "touch -d '2030-01-01' '$F/Alpha (2001)/movie.xml'" "0 neu, 0 entfernt, 0 geändert" \
  "0 neu, 0 entfernt, 0 geändert"
step "added" "make_movie '$F/Neu (2020)' Doku 5 2020" "1 neu, 0 entfernt, 0 geändert" "Neu: Neu (2020)
1 neu, 0 entfernt, 0 geändert"
step "deleted" "rm -r '$F/Neu (2020)'" "0 neu, 1 entfernt, 0 geändert" "Entfernt: Neu (2020)
0 neu, 1 entfernt, 0 geändert"
step "renamed" "mv '$F/Beta (1999)' '$F/Beta 2 (1999)'" "1 neu, 1 entfernt, 0 geändert" "Neu: Beta 2 (1999)
Entfernt: Beta (1999)
1 neu, 1 entfernt, 0 geändert"
step "moved" "mkdir -p '$F/Alt' && mv '$F/Gamma (2005)' '$F/Alt/'" "1 neu, 1 entfernt, 0 geändert" "Neu: Alt/Gamma (2005)
Entfernt: Gamma (2005)
1 neu, 1 entfernt, 0 geändert"
step "edited" "make_movie '$F/Delta (2010)' 'Drama</genre><genre>Krimi' 5 2010" "0 neu, 0 entfernt, 1 geändert" \
  "Geändert: Delta (2010) - Genre: Drama -> Drama/Krimi
0 neu, 0 entfernt, 1 geändert"
step "emptied" ": >'$F/Zeta (1970)/movie.xml'" "0 neu, 0 entfernt, 1 geändert" \
  "Geändert: Zeta (1970) - Genre: Komödie ->  , Year: 1970 ->  , Rating: 2 ->  
0 neu, 0 entfernt, 1 geändert"

# VORHER.TXT holds the table the last load replaced: the shell puts it back row for row,
# a name that is not ASCII and quotes in the values too.
make_movie "$F/Müller's \"Film\" (1990)" "Rock'n'Roll" 5 1990
[ "$(run_out)" = 0 ] || fail "run before the restore"
before=$(sqlite3 "$DB" 'SELECT quote(HashCode), quote(Genre), quote(Year), quote(Rating), quote(Folder), quote(Timestamp) FROM Movies ORDER BY rowid;')
grep -q "Müller''s \"Film\" (1990)" <<<"$before" || fail "the table lacks the movie with quotes: $before"
make_movie "$F/Danach (2024)" Drama 5 2024
rm -r "$F/Alpha (2001)"
[ "$(run_out)" = 0 ] || fail "run that replaces the table"
sqlite3 "$DB" <"$RUN/VORHER.TXT" || fail "the shell refused VORHER.TXT"
after=$(sqlite3 "$DB" 'SELECT quote(HashCode), quote(Genre), quote(Year), quote(Rating), quote(Folder), quote(Timestamp) FROM Movies ORDER BY rowid;')
[ "$after" = "$before" ] || fail "VORHER.TXT did not give the previous table back:
$after
expected:
$before"

# --dry-run: the change to standard output, every file as it was (bytes and times).
files_state() {
  find "$RUN" "$M" -type f ! -name .Ormakon.lock -printf '%p %s %T@ %C@\n' | sort
  find "$RUN" "$M" -type f ! -name .Ormakon.lock -exec md5sum {} + | sort
}
make_movie "$F/Probe (2023)" Drama 5 2023
files_state >"$T/state.before"
sleep 0.01
rc=$(run_out -- --dry-run)
[ "$rc" = 0 ] || fail "dry run: exit code $rc: $(cat "$T/out" "$T/stderr")"
files_state >"$T/state.after"
diff "$T/state.before" "$T/state.after" >&2 || fail "the dry run changed files"
grep -qx 'Neu: Probe (2023)' "$T/out" || fail "dry run: no change list: $(cat "$T/out")"
grep -qx 'Vorla-SQL: M:\\Filme\\kat.db: .*leere Dir, 2 neu, 1 entfernt, 0 geändert: Probelauf, M:\\Filme\\kat.db nicht verändert' "$T/out" ||
  fail "dry run: line for scripts: $(cat "$T/out")"
# A player's database in WAL mode gets no files beside it either.
sqlite3 "$DB" 'PRAGMA journal_mode=WAL;' >/dev/null
files_state >"$T/state.before"
rc=$(run_out -- --dry-run)
[ "$rc" = 0 ] || fail "dry run, WAL: exit code $rc: $(cat "$T/out" "$T/stderr")"
files_state >"$T/state.after"
diff "$T/state.before" "$T/state.after" >&2 || fail "the dry run changed files beside a WAL database"
grep -qx 'Neu: Probe (2023)' "$T/out" || fail "dry run, WAL: no change list: $(cat "$T/out")"
# Its short form, on a terminal too: the screen is not taken over.
launch dry "env XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' VORLASQL_DRIVES='$VORLASQL_DRIVES' ./vorla-sql -n" "stty -a >'$T/stty.dry' 2>&1"
[ "$(wait_exit dry)" = 0 ] || fail "dry run in a terminal: exit code $(cat "$T/exit.dry")"
terminal_restored dry || fail "dry run: terminal modes"
tm kill-server
# Without a settings file it makes none.
mv "$INI" "$T/ini"
rc=$(run_out -- -n)
[ "$rc" = 1 ] && [ ! -e "$INI" ] || fail "dry run without settings: exit code $rc, $(ls "$RUN")"
grep -qx 'Vorla-SQL: Zieldb fehlt' "$T/out" || fail "dry run without settings: $(cat "$T/out")"
mv "$T/ini" "$INI"

# The guard, unattended, on the edges of both thresholds: more than a tenth, at least 5.
movies_then_remove() {  # total removed: a fresh catalogue of total movies, then removed of them gone
  rm -rf "$F" "$RUN/XMLSTAND.DAT"
  local i
  for ((i = 0; i < $1; i++)); do make_movie "$F/Film $i" Drama 5 2000; done
  [ "$(run_out)" = 0 ] || fail "fresh catalogue of $1"
  for ((i = 0; i < $2; i++)); do rm -r "$F/Film $i"; done
}
while read -r total removed allow rc_expected; do
  movies_then_remove "$total" "$removed"
  envs=()
  [ "$allow" = - ] || envs=("VORLASQL_ALLOW_SHRINK=$allow")
  rc=$(run_out ${envs[@]+"${envs[@]}"})
  [ "$rc" = "$rc_expected" ] || fail "$removed of $total, allow $allow: exit code $rc: $(cat "$T/out")"
  n=$(sqlite3 "$DB" 'SELECT count(*) FROM Movies;')
  if [ "$rc_expected" = 1 ]; then
    [ "$n" = "$total" ] || fail "$removed of $total: the table has $n rows"
    grep -qx "Vorla-SQL: M:\\\\Filme\\\\kat.db: .*, 0 neu, $removed entfernt, 0 geändert: $removed von $total Filmen würden entfernt, M:\\\\Filme\\\\kat.db nicht verändert" "$T/out" ||
      fail "$removed of $total: line for scripts: $(cat "$T/out")"
    [ "$(tr -d '\r' <"$RUN/Protokoll.TXT" | iconv -f CP1252 -t UTF-8 | grep -c '^Würde entfernt: Film ')" = "$removed" ] ||
      fail "$removed of $total: the protocol does not list them"
  else
    [ "$n" = $((total - removed)) ] || fail "$removed of $total, allow $allow: the table has $n rows"
  fi
done <<'CASES'
50 5 - 0
49 5 - 1
30 4 - 0
6 5 - 1
49 5 1 0
49 5 0 1
CASES

# At the screen it asks: N leaves the table, J writes it.
for answer in n j; do
  movies_then_remove 7 5
  start_program "g$answer"
  wait_row 17 "5 von 7 Filmen würden entfernt" "g$answer"
  wait_for "Katalog trotzdem schreiben? J/N" "g$answer"
  key "$answer" "g$answer"
  wait_for "Programmende" "g$answer"
  if [ "$answer" = n ]; then
    wait_row 19 'M:\Filme\kat.db nicht verändert' "g$answer"
    n_expected=7 rc_expected=1
  else
    wait_row 17 "Fehlerfrei :)" "g$answer"
    wait_row 18 "0 neu, 5 entfernt, 0 geändert" "g$answer"
    n_expected=2 rc_expected=0
  fi
  key Enter "g$answer"
  [ "$(wait_exit "g$answer")" = "$rc_expected" ] || fail "$answer: exit code $(cat "$T/exit.g$answer")"
  [ "$(sqlite3 "$DB" 'SELECT count(*) FROM Movies;')" = "$n_expected" ] || fail "$answer: table rows"
done
pass
