#!/usr/bin/env bash
# The program killed with SIGKILL at 20 random moments while it loads a large tree
# into the database: afterwards the database passes its integrity check and holds
# either the complete previous table or the complete new one. At least one kill must
# land before the commit, or the test proved nothing.
source "$(dirname "$0")/lib.sh" "$1"

command -v sqlite3 >/dev/null || skip "sqlite3 missing"
MOVIES_N=${FAULT_MOVIES:-3000}
KILLS=${FAULT_KILLS:-20}
DB=$MOVIES/movies.db

gen_tree "$MOVIES" "$MOVIES_N"
install_program
make_previous_db "$T/previous.db"
previous=$(table_digest "$T/previous.db")

now_ms() { date +%s%3N; }
# nap ms: a pause without starting a process (read on a FIFO that never gets data),
# so the moments below are met to about a millisecond.
mkfifo "$T/tick"
exec {TICK}<>"$T/tick"
nap() {
  local s
  printf -v s '%d.%03d' $(($1 / 1000)) $(($1 % 1000))
  read -r -t "$s" -u "$TICK" _ || true
}

# start_and_wait_for_load: starts a run and returns once the load has begun (the
# database's rollback journal exists); PID is the program.
start_and_wait_for_load() {
  rm -f "$DB" "$DB-journal"
  cp "$T/previous.db" "$DB"
  (cd "$RUN" && exec ./vorla-sql </dev/null >"$T/out" 2>"$T/err") &
  PID=$!
  while [ ! -e "$DB-journal" ] && kill -0 "$PID" 2>/dev/null; do nap 1; done
}

# One undisturbed run: the new table, and how long the load's transaction lasts
# (the journal goes away with the commit).
start_and_wait_for_load
t0=$(now_ms)
while [ -e "$DB-journal" ] && kill -0 "$PID" 2>/dev/null; do nap 1; done
load_ms=$(( $(now_ms) - t0 ))
wait "$PID" || fail "undisturbed run failed with exit code $?"
[ "$(sqlite3 "$DB" 'SELECT count(*) FROM MovieData;')" -eq "$MOVIES_N" ] || fail "undisturbed run: table incomplete"
new=$(table_digest "$DB")
[ "$new" != "$previous" ] || fail "the run did not change the table"
[ "$load_ms" -ge 1 ] || load_ms=1

# A kill landed before the commit when it ended the program (exit status 137) and the
# previous table is still there. A run that was past its commit at the kill shows the
# load can be quicker than measured: later kills come before that moment.
before_commit=0 seen_previous=0 seen_new=0 limit=$load_ms
for ((k = 1; k <= KILLS; k++)); do
  start_and_wait_for_load
  delay=$(( RANDOM * RANDOM % limit ))
  nap "$delay"
  kill -KILL "$PID" 2>/dev/null || true
  status=0
  wait "$PID" 2>/dev/null || status=$?
  check=$(integrity "$DB")
  [ "$check" = ok ] || fail "kill $k after ${delay} ms: integrity check says: $check"
  got=$(table_digest "$DB")
  if [ "$got" = "$previous" ]; then
    seen_previous=$((seen_previous + 1))
    [ "$status" -ne 137 ] || before_commit=$((before_commit + 1))
  elif [ "$got" = "$new" ]; then
    seen_new=$((seen_new + 1))
    [ "$delay" -lt 1 ] || limit=$delay
  else
    fail "kill $k after ${delay} ms: the table is neither the previous nor the new one ($(sqlite3 "$DB" 'SELECT count(*) FROM MovieData;' 2>&1) rows)"
  fi
done
[ "$before_commit" -gt 0 ] || fail "none of ${KILLS} kills landed before the commit (load ${load_ms} ms)"
pass "(load ${load_ms} ms; ${before_commit} of ${KILLS} kills landed before the commit; previous table ${seen_previous}x, new table ${seen_new}x)"
