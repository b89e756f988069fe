#!/usr/bin/env bash
# The disk fills up while STMT.TXT is written, and while the database is loaded.
# Either way the run must not end as a success: an input/output error stop (exit code
# 2) for the statement file, a database error (exit code 1) with the previous table
# intact for the load, never a cut-off file or table reported as written.
source "$(dirname "$0")/lib.sh" "$1"

command -v sqlite3 >/dev/null || skip "sqlite3 missing"

# --- 1. STMT.TXT on a full disk: the program folder is a small file system.
gen_tree "$MOVIES" 3000
make_previous_db "$MOVIES/movies.db"
before=$(table_digest "$MOVIES/movies.db")
size=$(( $(stat -c %s "$PROGRAM") / 1024 + 2048 ))k
mount_tmpfs "$RUN" "$size"
install_program
fill "$RUN" $((64 * 1024))
run_program
[ "$EXIT" -eq 2 ] || fail "statement file on a full disk: exit code $EXIT, expected 2"
grep -q 'Ein-/Ausgabefehler' "$T/err" || fail "no input/output error report: $(cat "$T/err")"
grep -q 'STMT.TXT\|Protokoll.TXT' "$T/err" || fail "the report does not name the file: $(cat "$T/err")"
# The stop is the protocol's last line too (its last page has room on the full disk).
tail -n 1 "$RUN/Protokoll.TXT" | grep -q '^Ein-/Ausgabefehler: .*STMT.TXT: .*, Programm abgebrochen' ||
  fail "the protocol does not name the stop: $(tail -n 2 "$RUN/Protokoll.TXT")"
[ "$(table_digest "$MOVIES/movies.db")" = "$before" ] || fail "the database changed although STMT.TXT failed"
[ "$(integrity "$MOVIES/movies.db")" = ok ] || fail "database damaged"
# The program has ended, but the kernel may let its file go a moment later.
unmount_when_free "$RUN"
MOUNTS=()

# --- 2. The database on a full disk: the movie tree is a small file system.
rm -rf "$MOVIES" "$RUN"
mkdir -p "$MOVIES" "$RUN"
mount_tmpfs "$MOVIES" 24m
gen_tree "$MOVIES" 2000
make_previous_db "$MOVIES/movies.db"
before=$(table_digest "$MOVIES/movies.db")
install_program
fill "$MOVIES" $((48 * 1024))
run_program
[ "$EXIT" -eq 1 ] || fail "database on a full disk: exit code $EXIT, expected 1"
grep -q 'SQLite Error 13 ' "$RUN/Protokoll.TXT" || fail "no disk-full error in the protocol"
grep -q 'fehlerfrei' "$RUN/Protokoll.TXT" && fail "the protocol reports success"
[ "$(integrity "$MOVIES/movies.db")" = ok ] || fail "database damaged: $(integrity "$MOVIES/movies.db")"
[ "$(table_digest "$MOVIES/movies.db")" = "$before" ] || fail "the previous table is not intact"
# STMT.TXT itself is complete: DROP, BEGIN, CREATE, 2000 INSERTs, COMMIT.
[ "$(wc -l <"$RUN/STMT.TXT")" -eq 2004 ] || fail "STMT.TXT has $(wc -l <"$RUN/STMT.TXT") lines"
tail -n 1 "$RUN/STMT.TXT" | grep -q '^COMMIT TRANSACTION;' || fail "STMT.TXT does not end with the commit"

# --- 3. With room again, the same run succeeds and replaces the table.
rm -f "$MOVIES/filler"
run_program
[ "$EXIT" -eq 0 ] || fail "run with room again: exit code $EXIT"
[ "$(sqlite3 "$MOVIES/movies.db" 'SELECT count(*) FROM MovieData;')" -eq 2000 ] || fail "new table incomplete"
pass
