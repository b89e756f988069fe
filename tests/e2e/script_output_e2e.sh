#!/usr/bin/env bash
# Output for scripts: with standard output a file or a pipe, each unattended run leaves
# one UTF-8 line there - the conversion's counters and result, or why nothing was
# converted - and its exit code agrees. A terminal gets no such line.
source "$(dirname "$0")/lib.sh" "$1"

# run_to how: runs unattended with standard output to a file ("file") or through a
# pipe ("pipe"); the output lands in $T/out, the exit code is printed.
run_to() {
  local rc=0
  if [ "$1" = file ]; then
    (cd "$RUN" && ./vorla-sql </dev/null >"$T/out" 2>"$T/stderr") || rc=$?
  else
    (cd "$RUN" && ./vorla-sql </dev/null 2>"$T/stderr" | cat >"$T/out"; exit "${PIPESTATUS[0]}") || rc=$?
  fi
  echo "$rc"
}

# expect how code regex: one line, matching, and the exit code.
expect() {
  local rc
  rc=$(run_to "$1")
  [ "$rc" = "$2" ] || fail "$1: exit code $rc, not $2: $(cat "$T/out" "$T/stderr")"
  [ "$(wc -l <"$T/out")" = 1 ] || fail "$1: not one line: $(cat "$T/out")"
  grep -Eq "$3" "$T/out" || fail "$1: line '$(cat "$T/out")' does not match '$3'"
}

use_drive_m
cp -r "$(dirname "$0")/../../sample/." "$M/Filme/"
settings_for_filme
set_key AutoStart TRUE

counters='[0-9]+ Verzeichnisse, [0-9]+ XML-Dateien, [0-9]+ leere XML, [0-9]+ leere Dir'
# The first run makes the catalogue, the second finds it as it was.
expect file 0 "^Vorla-SQL: M:\\\\Filme\\\\kat\\.db: $counters, 31 neu, 0 entfernt, 0 geändert: fehlerfrei\$"
expect pipe 0 "^Vorla-SQL: M:\\\\Filme\\\\kat\\.db: $counters, 0 neu, 0 entfernt, 0 geändert: fehlerfrei\$"
# The counters are the protocol's.
for what in Verzeichnisse XML-Dateien 'leere XML' 'leere Dir'; do
  n=$(grep -a -m1 -E "^[0-9]+ $what"$'\r?$' "$RUN/Protokoll.TXT" | tr -dc 0-9)
  grep -q "[:,] $n $what" "$T/out" || fail "$what: protocol says $n, line: $(cat "$T/out")"
done
iconv -f UTF-8 -t UTF-8 "$T/out" >/dev/null || fail "line is not UTF-8"

hold_db_lock "$M/Filme/kat.db"
expect pipe 1 "^Vorla-SQL: M:\\\\Filme\\\\kat\\.db: $counters: Fehler in ZlNr [0-9]+: .*locked"
release_db_lock

set_key Quelle '"M:\Weg\"'
expect file 1 '^Vorla-SQL: [^:].+'
set_key Quelle '"M:\Filme\"'

set_key Zieldb ''
expect file 1 '^Vorla-SQL: Zieldb fehlt$'
set_key Zieldb kat.db

rm "$RUN/Liste.txt" && mkdir "$RUN/Liste.txt"  # the run file cannot be written
expect pipe 2 '^Vorla-SQL: Ein-/Ausgabefehler: .*Liste\.txt: .+'
rmdir "$RUN/Liste.txt"

# In English the same lines, in its words.
set_key Sprache english
expect file 0 "^Vorla-SQL: M:\\\\Filme\\\\kat\\.db: [0-9]+ folders, [0-9]+ XML files, [0-9]+ empty XML, [0-9]+ empty dirs, 0 new, 0 removed, 0 changed: no errors\$"
set_key Zieldb ''
expect pipe 1 '^Vorla-SQL: Zieldb missing$'
set_key Zieldb kat.db
mkdir -p "$M/Leer"
set_key Quelle '"M:\Leer\"'
expect file 1 '^Vorla-SQL: M:\\Leer\\kat\.db: [0-9 a-zXML,]+: no XML file found in M:\\Leer\\, M:\\Leer\\kat\.db not changed$'
set_key Quelle '"M:\Filme\"'
set_key Sprache deutsch

# On a terminal the screen is all there is.
launch main "env XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' VORLASQL_DRIVES='$VORLASQL_DRIVES' ./vorla-sql </dev/null"
[ "$(wait_exit)" = 0 ] || fail "terminal run did not end with 0"
! screen | grep -q 'Vorla-SQL:' || fail "a terminal got the line for scripts"
pass
