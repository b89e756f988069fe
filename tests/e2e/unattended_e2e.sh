#!/usr/bin/env bash
# Unattended use: AutoStart on and standard input from /dev/null converts once and
# ends by itself with exit code 0; with the database locked it ends with 1 and the
# previous table is intact.
source "$(dirname "$0")/lib.sh" "$1"

use_drive_m
two_movies
settings_for_filme
set_key AutoStart TRUE

rc=$(run_unattended)
[ "$rc" = 0 ] || fail "exit code $rc: $(cat "$T/stderr")"
[ "$(sqlite3 "$M/Filme/kat.db" 'SELECT count(*) FROM Movies;')" = 2 ] || fail "table rows"
grep -aq 'M:\\Filme\\kat.db fehlerfrei erzeugt' "$RUN/Protokoll.TXT" || fail "protocol result"
[ ! -e "$RUN/DIR.\$\$\$" ] || fail "DIR.\$\$\$ left behind"
[ ! -s "$T/stderr" ] || fail "unexpected output: $(cat "$T/stderr")"

make_movie "$M/Filme/Gamma (2005)" Krimi 7 2005
hold_db_lock "$M/Filme/kat.db"
rc=$(run_unattended)
release_db_lock
[ "$rc" = 1 ] || fail "exit code $rc with a locked database, not 1"
[ "$(sqlite3 "$M/Filme/kat.db" 'SELECT count(*) FROM Movies;')" = 2 ] || fail "previous table lost"
grep -aq '^Fehler beim Erzeugen von M:\\Filme\\kat.db' "$RUN/Protokoll.TXT" || fail "protocol error lines"
pass
