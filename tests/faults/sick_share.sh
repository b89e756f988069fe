#!/usr/bin/env bash
# A sick network share under a conversion: the movie tree served over sshfs as in the
# share benchmark (an sshd of its own on 127.0.0.1, keys made for the run, a relay that
# delays each direction), the previous catalogue on the share. Faults during the folder
# listing and during the reading: sshfs killed, the connection dropped while sshfs
# reconnects, the share unmounted; then a share not mounted at all, and a server that
# stops answering, left with Esc in tmux and by VORLASQL_SHARE_TIMEOUT unattended.
# Each: the exit code, the previous table and its integrity (or the complete table where
# the share came back in time), no database in the bare mount point, no process left,
# the terminal restored. Every wait is bounded; everything started is ended on any exit.
#   bash sick_share.sh path/to/vorla-sql path/to/vorla_share_relay
source "$(dirname "$0")/lib.sh" "$1"
RELAY_BIN=${2:?usage: sick_share.sh vorla-sql vorla_share_relay}

for tool in sshfs fusermount3 /usr/sbin/sshd ssh-keygen sqlite3 tmux ss; do
  command -v "$tool" >/dev/null || skip "$tool missing"
done
[ -c /dev/fuse ] || skip "/dev/fuse is missing: no FUSE mounts here"

TREE=$T/tree
MNT=$T/mnt
mkdir -p "$TREE" "$MNT"
export VORLASQL_DRIVES="M=$MNT"
SOCK=vss-$$-$RANDOM
tm() { tmux -L "$SOCK" -f /dev/null "$@"; }
sshd_pid= relay_pid= sshfs_pid= prog_pid=

unmount() {
  if mountpoint -q "$MNT"; then
    timeout 10 fusermount3 -u "$MNT" 2>/dev/null || timeout 10 fusermount3 -uz "$MNT" 2>/dev/null || true
  fi
  if [ -n "$sshfs_pid" ]; then
    kill "$sshfs_pid" 2>/dev/null || true
    timeout 10 tail --pid="$sshfs_pid" -f /dev/null || kill -KILL "$sshfs_pid" 2>/dev/null || true
    wait "$sshfs_pid" 2>/dev/null || true
    sshfs_pid=
  fi
}

share_cleanup() {
  set +e
  [ -z "$relay_pid" ] || kill -CONT "$relay_pid" 2>/dev/null
  tm kill-server 2>/dev/null
  [ -z "$prog_pid" ] || kill -KILL "$prog_pid" 2>/dev/null
  unmount
  for pid in $relay_pid $sshd_pid; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  # Never remove through a mount that is still there.
  if mountpoint -q "$MNT"; then echo "$MNT still mounted; $T left in place" >&2; return; fi
  cleanup
}
trap share_cleanup EXIT
trap 'exit 130' INT TERM HUP

bounded_wait() {  # seconds condition: polls the condition
  local end=$((SECONDS + $1))
  until eval "$2"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}
source "$(dirname "$0")/../../bench/share_server.sh"

# --- the server
gen_tree "$TREE" 1500
make_previous_db "$TREE/movies.db"
BEFORE=$(table_digest "$TREE/movies.db")
install_program
mkdir -p "$T/keys"
chmod 700 "$T/keys"
sshd_port=$(share_free_port) || skip "no free port"
relay_port=$(share_free_port "$sshd_port") || skip "no free port"
share_write_sshd "$T/keys" "$sshd_port"
share_start_sshd "$T/keys" "$sshd_port" || skip "$share_error"
share_known_host "$T/keys" "$relay_port"

start_relay() {  # a 2 ms round trip: the scan takes seconds, long enough to hit it
  "$RELAY_BIN" "$relay_port" "$sshd_port" 1000 >"$T/relay.out" 2>>"$T/relay.log" &
  relay_pid=$!
  bounded_wait 10 'grep -q ready "$T/relay.out"' || fail "relay did not start"
}
start_relay

mount_share() {  # extra sshfs options
  share_sshfs "$T/keys" "$relay_port" "$TREE" "$MNT" "$@" 2>>"$T/sshfs.log" &
  sshfs_pid=$!
  bounded_wait 20 'mountpoint -q "$MNT"' || fail "sshfs did not mount: $(tail -n 3 "$T/sshfs.log")"
}

# --- one unattended run with a fault at a moment of the scan
start_program() {  # env assignments
  rm -f "$RUN/Protokoll.TXT" "$RUN/STMT.TXT" "$T/out" "$T/err" "$T/exit"
  (cd "$RUN" && exec env "$@" ./vorla-sql </dev/null >"$T/out" 2>"$T/err"; ) &
  prog_pid=$!
}
wait_program() {  # seconds: sets EXIT
  bounded_wait "$1" '! kill -0 "$prog_pid" 2>/dev/null' || fail "$CASE: the program is still running"
  set +e
  wait "$prog_pid"
  EXIT=$?
  set -e
  prog_pid=
}
listing() {  # the conversion has begun, STMT.TXT not yet: the folders are being listed
  bounded_wait 60 'grep -qa "^[0-9][0-9]\.[0-9][0-9]\." "$RUN/Protokoll.TXT" 2>/dev/null' ||
    fail "$CASE: no conversion began"
  sleep 0.3
  [ ! -e "$RUN/STMT.TXT" ] || fail "$CASE: the listing was over before the fault (too fast a machine?)"
}
reading() {  # well into the walk: the files are read along with their folders' listings
  bounded_wait 60 'grep -qa "^[0-9][0-9]\.[0-9][0-9]\." "$RUN/Protokoll.TXT" 2>/dev/null' ||
    fail "$CASE: no conversion began"
  sleep 1
  [ ! -e "$RUN/STMT.TXT" ] || fail "$CASE: the walk was over before the fault (too fast a machine?)"
}
check_kept() {  # the run ended with exit 1, and the previous table is there unchanged
  [ "$EXIT" -eq 1 ] || fail "$CASE: exit code $EXIT, expected 1"
  [ "$(table_digest "$TREE/movies.db")" = "$BEFORE" ] || fail "$CASE: the previous table changed"
  [ "$(integrity "$TREE/movies.db")" = ok ] || fail "$CASE: database damaged"
  grep -qa 'Konvertierung abgebrochen, M:\\movies.db nicht' "$RUN/Protokoll.TXT" ||
    fail "$CASE: the protocol does not say the database was left: $(tail -n 3 "$RUN/Protokoll.TXT")"
  grep -q "^Vorla-SQL: M:\\\\movies.db: .*: $1" "$T/out" ||
    fail "$CASE: the line for scripts does not say '$1': $(cat "$T/out")"
  [ ! -e "$RUN/STMT.TXT" ] || fail "$CASE: a cut-off STMT.TXT was left"
  echo "$CASE: exit $EXIT; $(grep -a '^Ein-/Ausgabefehler\|^Keine XML\|^Abgebrochen' "$RUN/Protokoll.TXT" | head -n 1)"
}
bare_mount_point_empty() {
  ! mountpoint -q "$MNT" || fail "$CASE: still mounted"
  [ -z "$(ls -A "$MNT")" ] || fail "$CASE: the bare mount point holds $(ls -A "$MNT")"
}

for phase in listing reading; do
  CASE="sshfs killed during the $phase"
  mount_share
  start_program VORLASQL_THREADS=2
  $phase
  kill -KILL "$sshfs_pid"
  wait_program 60
  sshfs_pid=
  timeout 10 fusermount3 -uz "$MNT" 2>/dev/null || true
  check_kept "Ein-/Ausgabefehler bei M:"
  bare_mount_point_empty

  CASE="the connection drops during the $phase, sshfs reconnects"
  mount_share -o reconnect -o ServerAliveInterval=2 -o ServerAliveCountMax=2
  start_program VORLASQL_THREADS=2
  $phase
  kill -KILL "$relay_pid"
  wait "$relay_pid" 2>/dev/null || true
  start_relay
  wait_program 120
  unmount
  if [ "$EXIT" -eq 0 ]; then  # the share came back in time: the whole table
    [ "$(sqlite3 "$TREE/movies.db" 'SELECT count(*) FROM MovieData;')" -eq 1500 ] ||
      fail "$CASE: success with $(sqlite3 "$TREE/movies.db" 'SELECT count(*) FROM MovieData;') rows"
    echo "$CASE: exit 0 with the complete table"
    rm -f "$TREE/movies.db"
    make_previous_db "$TREE/movies.db"
  else
    check_kept "Ein-/Ausgabefehler bei M:"
  fi

  CASE="the share unmounted during the $phase"
  mount_share
  start_program VORLASQL_THREADS=2
  $phase
  timeout 10 fusermount3 -uz "$MNT"
  wait_program 60
  unmount
  check_kept "Ein-/Ausgabefehler bei M:"
  bare_mount_point_empty
done

CASE="the share not mounted"
start_program
wait_program 60
check_kept "keine XML-Datei gefunden"
bare_mount_point_empty

# --- a server that stops answering
frozen_left() {  # the program has ended, or ends once the share answers again
  kill -CONT "$relay_pid"
  wait_program 60
  unmount
}

CASE="a frozen server, unattended, VORLASQL_SHARE_TIMEOUT=3"
mount_share
start_program VORLASQL_SHARE_TIMEOUT=3
listing
kill -STOP "$relay_pid"
frozen=$SECONDS
# The line for scripts comes at the deadline, while a worker may still be held.
bounded_wait 15 'grep -q "^Vorla-SQL: " "$T/out"' || fail "$CASE: no line for scripts by the deadline"
echo "$CASE: line for scripts after $((SECONDS - frozen)) s"
frozen_left
check_kept "abgebrochen nach VORLASQL_SHARE_TIMEOUT"

CASE="a server frozen before the run, unattended, VORLASQL_SHARE_TIMEOUT=3"
mount_share
kill -STOP "$relay_pid"
start_program VORLASQL_SHARE_TIMEOUT=3
frozen=$SECONDS
bounded_wait 15 'grep -q "^Vorla-SQL: " "$T/out"' || fail "$CASE: no line for scripts by the deadline"
echo "$CASE: line for scripts after $((SECONDS - frozen)) s"
# One deadline for the run, not one for each step that waits on the share.
[ $((SECONDS - frozen)) -le 5 ] || fail "$CASE: the line for scripts came after $((SECONDS - frozen)) s"
frozen_left
check_kept "abgebrochen nach VORLASQL_SHARE_TIMEOUT"

CASE="a frozen server, SIGTERM"
mount_share
start_program
listing
kill -STOP "$relay_pid"
# A worker waits in the kernel for the share's answer.
bounded_wait 15 'grep -qs "fuse\|request_wait" /proc/$prog_pid/task/*/wchan' ||
  fail "$CASE: no worker waits on the share"
kill -TERM "$prog_pid"
bounded_wait 10 'flock -n "$RUN/.Ormakon.lock" true && flock -n "$XDG_RUNTIME_DIR/Ormakon.lock" true' ||
  fail "$CASE: the one-copy lock is still held"
[ "$(tail -n 1 "$RUN/Protokoll.TXT" | tr -d '\r')" = "Programm beendet durch Signal SIGTERM" ] ||
  fail "$CASE: the protocol does not say how the run ended: $(tail -n 1 "$RUN/Protokoll.TXT")"
echo "$CASE: lock given up, protocol written, program $(kill -0 "$prog_pid" 2>/dev/null && echo "still held by the share" || echo ended)"
frozen_left
[ "$EXIT" -ne 0 ] || fail "$CASE: exit code 0"
[ "$(table_digest "$TREE/movies.db")" = "$BEFORE" ] || fail "$CASE: the previous table changed"

CASE="a frozen server left with Esc"
mount_share
rm -f "$RUN/Protokoll.TXT" "$T/exit"
# Interactive: after Esc the dialogue goes on and must not hang on the silent share.
sed -i 's/^AutoStart = TRUE/AutoStart = FALSE/' "$RUN/vorla-sql.INI"
tm new-session -d -s vss -x 80 -y 25 \
  "cd '$RUN' && stty -a >'$T/stty.before' && env XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' VORLASQL_DRIVES='$VORLASQL_DRIVES' ASAN_OPTIONS='$ASAN_OPTIONS' sh -c 'echo \$\$ >$T/pid; exec ./vorla-sql'; echo \$? >'$T/exit'; stty -a >'$T/stty.after'; sleep 3600"
bounded_wait 30 '[ -s "$T/pid" ]' || fail "$CASE: the program did not start"
bounded_wait 30 'tm capture-pane -p -t vss | grep -q "Such-StartPfad"' || fail "$CASE: no start path field"
tm send-keys -t vss Enter
listing
kill -STOP "$relay_pid"
bounded_wait 30 'tm capture-pane -p -t vss | grep -q "Keine Antwort vom Laufwerk seit"' ||
  fail "$CASE: no notice: $(tm capture-pane -p -t vss)"
tm send-keys -t vss Escape
pressed=$(date +%s.%N)
bounded_wait 5 'tm capture-pane -p -t vss | grep -q "Konvertierung mit <ESC> abgebrochen"' ||
  fail "$CASE: Esc did not end the conversion: $(tm capture-pane -p -t vss)"
echo "$CASE: left $(awk -v a="$pressed" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s after Esc"
bounded_wait 10 'tm capture-pane -p -t vss | grep -q "<ESC> Ende"' || fail "$CASE: the dialogue did not go on"
tm send-keys -t vss Escape
bounded_wait 10 'tm capture-pane -p -t vss | grep -q "Programmende"' || fail "$CASE: no end prompt"
tm send-keys -t vss Enter
# The terminal is given back before the process waits for its stuck worker.
bounded_wait 10 '[ "$(tm display -p -t vss "#{alternate_on}")" = 0 ]' || fail "$CASE: still on the alternate screen"
prog_pid=$(cat "$T/pid")
kill -CONT "$relay_pid"
bounded_wait 60 '! kill -0 "$prog_pid" 2>/dev/null' || fail "$CASE: the program is still running"
prog_pid=
bounded_wait 10 '[ -s "$T/stty.after" ]' || fail "$CASE: the shell did not go on"
EXIT=$(cat "$T/exit")
diff <(grep -o -- '-\?\(icanon\|echo\|isig\|icrnl\|opost\)\b' "$T/stty.before") \
     <(grep -o -- '-\?\(icanon\|echo\|isig\|icrnl\|opost\)\b' "$T/stty.after") >/dev/null ||
  fail "$CASE: terminal modes not restored"
tm kill-server
unmount
[ "$EXIT" -eq 1 ] || fail "$CASE: exit code $EXIT"
[ "$(table_digest "$TREE/movies.db")" = "$BEFORE" ] || fail "$CASE: the previous table changed"
grep -qa '^Abgebrochen mit <ESC>' "$RUN/Protokoll.TXT" || fail "$CASE: no protocol line"

# --- Esc during a conversion of a slow share, and how far a rerun is
mount_share
CASE="a full run before the reruns"
sed -i 's/^AutoStart = FALSE/AutoStart = TRUE/' "$RUN/vorla-sql.INI"
start_program VORLASQL_THREADS=2
wait_program 300
[ "$EXIT" -eq 0 ] || fail "$CASE: exit code $EXIT: $(cat "$T/out")"
FULL=$(table_digest "$TREE/movies.db")
unmount
# A 5 ms round trip and one worker: a rerun of 1500 movies takes many seconds.
kill -KILL "$relay_pid"
wait "$relay_pid" 2>/dev/null || true
"$RELAY_BIN" "$relay_port" "$sshd_port" 2500 >"$T/relay.out" 2>>"$T/relay.log" &
relay_pid=$!
bounded_wait 10 'grep -q ready "$T/relay.out"' || fail "relay did not start"
mount_share
interactive() {  # one automatic conversion in tmux, with one worker
  rm -f "$T/exit" "$T/pid"
  tm new-session -d -s vss -x 80 -y 25 \
    "cd '$RUN' && env XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' VORLASQL_DRIVES='$VORLASQL_DRIVES' VORLASQL_THREADS=1 ASAN_OPTIONS='$ASAN_OPTIONS' sh -c 'echo \$\$ >$T/pid; exec ./vorla-sql'; echo \$? >'$T/exit'; sleep 3600"
  bounded_wait 30 '[ -s "$T/pid" ]' || fail "$CASE: the program did not start"
}
pane() { tm capture-pane -p -t vss; }
ended() {  # the end prompt answered; sets EXIT
  bounded_wait 300 'pane | grep -q "Programmende"' || fail "$CASE: no end prompt: $(pane)"
  tm send-keys -t vss Enter
  bounded_wait 30 '[ -s "$T/exit" ]' || fail "$CASE: the program did not end"
  EXIT=$(cat "$T/exit")
  tm kill-server
}

CASE="a rerun shows its progress, Esc and N let it finish"
interactive
# The kept file knows how many files the last run read: the scan shows a per cent.
bounded_wait 60 'pane | sed -n 20p | grep -Eq "^Gefunden: [0-9]+ von 1500 XML-Dateien \([0-9]+ %\), [0-9]+ s, noch etwa"' ||
  fail "$CASE: row 20 shows no per cent: $(pane)"
tm send-keys -t vss Escape
bounded_wait 5 'pane | sed -n 20p | grep -q "Konvertierung abbrechen? J/N"' || fail "$CASE: no question: $(pane)"
tm send-keys -t vss n
bounded_wait 5 '! pane | grep -q "Konvertierung abbrechen"' || fail "$CASE: the question stays: $(pane)"
bounded_wait 300 'pane | grep -q "Fehlerfrei :)"' || fail "$CASE: the conversion did not finish: $(pane)"
ended
[ "$EXIT" -eq 0 ] || fail "$CASE: exit code $EXIT"
[ "$(table_digest "$TREE/movies.db")" = "$FULL" ] || fail "$CASE: not the whole table"

CASE="Esc and J during a rerun"
sqlite3 "$TREE/movies.db" "UPDATE MovieData SET Genre = 'Vorher' WHERE rowid = 1;"
BEFORE=$(table_digest "$TREE/movies.db")
interactive
bounded_wait 60 'pane | sed -n 20p | grep -q "^Gefunden: "' || fail "$CASE: no progress row: $(pane)"
tm send-keys -t vss Escape
bounded_wait 5 'pane | sed -n 20p | grep -q "Konvertierung abbrechen? J/N"' || fail "$CASE: no question: $(pane)"
tm send-keys -t vss j
pressed=$(date +%s.%N)
bounded_wait 5 'pane | grep -q "Konvertierung mit <ESC> abgebrochen"' || fail "$CASE: J did not end it: $(pane)"
echo "$CASE: left $(awk -v a="$pressed" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s after J"
ended
[ "$EXIT" -eq 1 ] || fail "$CASE: exit code $EXIT"
[ "$(table_digest "$TREE/movies.db")" = "$BEFORE" ] || fail "$CASE: the table changed"
grep -qa '^Abgebrochen mit <ESC>: M:\\: nach [0-9]* s' "$RUN/Protokoll.TXT" || fail "$CASE: no protocol line"
unmount

# No copy of the program is left running.
for p in /proc/[0-9]*; do
  [ "$(readlink "$p/exe" 2>/dev/null)" != "$RUN/vorla-sql" ] || fail "process ${p#/proc/} left behind"
done
pass
