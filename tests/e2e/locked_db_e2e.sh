#!/usr/bin/env bash
# A database locked by another program: the dialogue shows "Fehler in ZlNr: " with
# the failing line, the engine's message and STMT.TXT; the previous table stays; the
# run's last conversion failed, so the exit code is 1.
source "$(dirname "$0")/lib.sh" "$1"

use_drive_m
two_movies
settings_for_filme

start_program
wait_row 8 'M:\Filme\'
wait_cursor 1 8
key Enter
wait_row 17 "Fehlerfrei :)"
wait_cursor 1 8
[ "$(sqlite3 "$M/Filme/kat.db" 'SELECT count(*) FROM Movies;')" = 2 ] || fail "first conversion"

make_movie "$M/Filme/Gamma (2005)" Krimi 7 2005
hold_db_lock "$M/Filme/kat.db"
key Enter
wait_row 17 "Fehler in ZlNr: "
wait_row 18 "database is locked"
wait_row 19 'SQL-Statements in '"$(program_path "$RUN")"'\STMT.TXT'
line=$(row 17 | sed 's/^Fehler in ZlNr: \([0-9]*\).*/\1/')
# The screen may show the result before the protocol has it on disk.
poll "grep -aq '^ZlNr=$line Fehler: SQLite Error 5 - database is locked' '$RUN/Protokoll.TXT'" ||
  fail "protocol has no ZlNr=$line line"
poll "grep -aq '^Fehler beim Erzeugen von M:\\\\Filme\\\\kat.db' '$RUN/Protokoll.TXT'" || fail "protocol error lines"
release_db_lock
[ "$(sqlite3 "$M/Filme/kat.db" 'SELECT count(*) FROM Movies;')" = 2 ] || fail "previous table lost"

key Escape
wait_row 25 'Weiter mit <Enter>'
key Enter
[ "$(wait_exit)" = 1 ] || fail "exit code $(cat "$T/exit.main"), not 1"
pass
