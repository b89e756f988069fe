#!/usr/bin/env bash
# One copy at a time, whatever the environment: a run without XDG_RUNTIME_DIR (as from
# cron) is refused while a copy in the same folder runs in a terminal with one. Lock
# files that another user planted keep no run out.
source "$(dirname "$0")/lib.sh" "$1"

use_drive_m
two_movies
settings_for_filme
mkdir -p "$T/tmp"

cron_run() {  # [env assignments...]: a run without runtime folder and without terminal
  local rc=0
  (cd "$RUN" && env -u XDG_RUNTIME_DIR TMPDIR="$T/tmp" "$@" ./vorla-sql </dev/null \
     >"$T/cron.out" 2>"$T/cron.err") || rc=$?
  echo "$rc"
}

start_program main
wait_row 25 "<ESC> Ende"
before=$(md5sum "$RUN/Protokoll.TXT" "$RUN/Liste.txt")
rc=$(cron_run)
[ "$rc" = 1 ] || fail "the run from cron ran beside the terminal copy (exit $rc)"
grep -q "Abbruch wg. Mehrfachaufruf" "$T/cron.out" || fail "no reason for scripts: $(cat "$T/cron.out")"
rc=$(cron_run XDG_RUNTIME_DIR="$T")
[ "$rc" = 1 ] || fail "a run with another runtime folder ran beside the terminal copy (exit $rc)"
[ "$(md5sum "$RUN/Protokoll.TXT" "$RUN/Liste.txt")" = "$before" ] || fail "run files touched"
key Escape
wait_row 25 "Weiter mit <Enter>"
key Enter
[ "$(wait_exit main)" = 0 ] || fail "first copy exit code"

set_key AutoStart TRUE
# A lock that cannot be taken could hide another copy: a folder in its place refuses the run.
rm -f "$RUN/.Ormakon.lock"
mkdir "$RUN/.Ormakon.lock"
rc=$(cron_run XDG_RUNTIME_DIR="$T")
[ "$rc" = 1 ] || fail "a folder in the lock file's place let the run in (exit $rc)"
grep -q "Abbruch wg. Mehrfachaufruf" "$T/cron.out" || fail "no reason for scripts: $(cat "$T/cron.out")"
rmdir "$RUN/.Ormakon.lock"
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && command -v flock >/dev/null &&
   id nobody >/dev/null 2>&1; then
  # Both places a lock file may lie, open to everybody; nobody makes the files there
  # and holds them.
  chmod o+x "$T"
  chmod 1777 "$RUN" "$T/tmp"
  rm -f "$RUN/.Ormakon.lock"
  hold_as_nobody() {  # file: made and locked by nobody; the holder's pid in $holder
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
      bash -c 'exec 9>>"$0" && flock -w 10 9 && exec sleep 120' "$1" &
    holder=$!
  }
  hold_as_nobody "$RUN/.Ormakon.lock"
  holder1=$holder
  hold_as_nobody "$T/tmp/Ormakon-0.lock"
  holder2=$holder
  poll "[ -f '$RUN/.Ormakon.lock' ] && [ -f '$T/tmp/Ormakon-0.lock' ] && ! flock -n '$RUN/.Ormakon.lock' true && ! flock -n '$T/tmp/Ormakon-0.lock' true" ||
    fail "nobody holds no lock"
  rc=$(cron_run)
  kill "$holder1" "$holder2" 2>/dev/null || true
  wait "$holder1" "$holder2" 2>/dev/null || true
  [ "$rc" = 0 ] || fail "lock files of another user kept the run out (exit $rc): $(cat "$T/cron.out")"
  [ "$(sqlite3 "$M/Filme/kat.db" 'SELECT count(*) FROM Movies;')" = 2 ] || fail "nothing converted"
  [ "$(stat -c %u "$RUN/.Ormakon.lock")" = 0 ] || fail "the planted lock file was taken as it was"
else
  echo "planted lock files not tried: needs root, setpriv, flock and user nobody"
fi
pass
