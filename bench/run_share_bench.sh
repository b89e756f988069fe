#!/usr/bin/env bash
# Share benchmark: serves a generated movie tree over sshfs, as a NAS would, and times
# the conversion against the plain tools on it. An sshd of its own (bound to 127.0.0.1,
# an unprivileged port, keys made for the run, public-key login for the current user
# only) serves the tree through a relay that holds each direction back by a set delay,
# so the round trip is twice that delay. Every figure is taken on a fresh mount (no
# cache helps); the conversion writes its database over the share too.
#   bash bench/run_share_bench.sh [work folder] [movies] [delay per direction in µs]
#   defaults: /tmp/vorla-share-bench, 2000, 500 (a 1 ms round trip)
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/vorla-share-bench}
movies=${2:-2000}
delay_us=${3:-500}
floor_threads=32
build=build-release
user=$(id -un)
case "$movies$delay_us" in *[!0-9]*) echo "usage: $0 [work folder] [movies] [delay µs]" >&2; exit 2 ;; esac

say() { echo "run_share_bench: $*" >&2; }
child=
bounded() {  # seconds command...: a time limit, and a signal to this script ends it too
  timeout "$@" &
  child=$!
  local rc=0
  wait "$child" || rc=$?
  child=
  return "$rc"
}
trap '[ -z "$child" ] || kill "$child" 2>/dev/null' EXIT
trap 'exit 130' INT TERM HUP
die() { say "$*"; exit 1; }

[ -c /dev/fuse ] || die "/dev/fuse is missing: this machine (or container) cannot mount FUSE file systems"

# What the share needs (openssh-server, sshfs, fuse3) comes with the build's packages.
# Installing openssh-server may start the system's sshd on port 22; this benchmark
# needs none, so one that the install started is stopped again.
sshd_known() { dpkg-query -W -f='${Status}' openssh-server 2>/dev/null | grep -q 'install ok installed'; }
had_sshd=yes
sshd_known || had_sshd=no
bounded 1800 bash scripts/install-deps.sh
if [ "$had_sshd" = no ] && [ -s /run/sshd.pid ]; then
  pid=$(cat /run/sshd.pid)
  if [ "$(ps -o comm= -p "$pid")" = sshd ]; then
    say "the package install started the system's sshd (pid $pid); stopping it"
    kill "$pid"
  fi
fi

# A killed sshfs of an earlier run leaves a dead mount behind: clear those.
while read -r _ m type _; do
  case "$type:$m" in fuse.sshfs:/tmp/vorla-share.*/mnt)
    timeout 10 stat "$m" >/dev/null 2>&1 || { say "clearing dead mount $m"; fusermount3 -uz "$m" || true; } ;;
  esac
done </proc/mounts

# GCC 12 reports false -Wrestrict overlaps in inlined std::string code at -O2.
bounded 1800 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORLA_TESTS=OFF \
  -DCMAKE_CXX_FLAGS=-Wno-restrict >/dev/null
bounded 1800 cmake --build "$build" -j 2 \
  --target vorla-sql vorla_bench_tree vorla_share_relay vorla_share_floor >/dev/null

tree=$work/tree-$movies
if [ ! -f "$tree.complete" ]; then
  rm -rf "$tree"
  mkdir -p "$work"
  bounded 600 "$build/bench/vorla_bench_tree" "$tree" "$movies"
  touch "$tree.complete"
  sleep 6  # the kept file trusts no file written within seconds of the run that kept it
fi
tree=$(cd "$tree" && pwd)

tmp=$(mktemp -d /tmp/vorla-share.XXXXXX)
mnt=$tmp/mnt
mkdir "$mnt" "$tmp/run" "$tmp/xdg"
chmod 700 "$tmp/xdg"
sshd_pid= relay_pid= sshfs_pid=

unmount_share() {
  [ -n "$sshfs_pid" ] || return 0
  if ! timeout 20 fusermount3 -u "$mnt" 2>/dev/null; then
    kill "$sshfs_pid" 2>/dev/null || true
    timeout 20 fusermount3 -uz "$mnt" 2>/dev/null || true
  fi
  timeout 20 tail --pid="$sshfs_pid" -f /dev/null || kill -KILL "$sshfs_pid" 2>/dev/null || true
  wait "$sshfs_pid" 2>/dev/null || true
  sshfs_pid=
}

cleanup() {
  set +e
  [ -z "$child" ] || kill "$child" 2>/dev/null
  unmount_share
  for pid in $relay_pid $sshd_pid; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  # Never remove through a mount that is still there: that would delete the tree.
  if mountpoint -q "$mnt"; then
    say "$mnt is still mounted; left $tmp in place"
  else
    rm -rf --one-file-system "$tmp"
  fi
}
trap cleanup EXIT

source bench/share_server.sh
free_port() { share_free_port "$@"; }

wait_for() {  # seconds, command...: polls the command until it succeeds
  local limit=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$limit" ] || return 1
    sleep 0.1
  done
}

# The server: keys made for this run, an sshd that offers only the file transfer
# subsystem, public-key login for this user only, on 127.0.0.1.
sshd_port=$(free_port) || die "no free port for sshd"
relay_port=$(free_port "$sshd_port") || die "no free port for the relay"
share_write_sshd "$tmp" "$sshd_port"
share_start_sshd "$tmp" "$sshd_port" || die "$share_error"

"$build/bench/vorla_share_relay" "$relay_port" "$sshd_port" "$delay_us" >"$tmp/relay.out" 2>"$tmp/relay.log" &
relay_pid=$!
wait_for 10 grep -q ready "$tmp/relay.out" || die "relay did not start: $(cat "$tmp/relay.log")"
share_known_host "$tmp" "$relay_port"

mount_share() {
  share_sshfs "$tmp" "$relay_port" "$tree" "$mnt" 2>>"$tmp/sshfs.log" &
  sshfs_pid=$!
  wait_for 20 mountpoint -q "$mnt" || die "sshfs did not mount: $(tail -n 3 "$tmp/sshfs.log")"
}

# The program's run folder: the program, its settings (the tree on drive M:, the
# database in the tree, so over the share) and nothing else.
cp "$build/vorla-sql" "$tmp/run/"
printf '[Programm]\r\nQuelle = "M:\\"\r\nZieldb = katalog.db\r\nTable  = MovieData\r\nAutoStart = TRUE\r\n' \
  >"$tmp/run/vorla-sql.INI"

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# Each measurement mounts afresh, sets secs and unmounts; mounts stay in this shell so
# that the cleanup knows them.
convert() {  # env arguments for the run
  rm -f "$tree"/katalog.db*
  mount_share
  local start rc=0
  start=$(now)
  bounded 900 env -C "$tmp/run" "$@" XDG_RUNTIME_DIR="$tmp/xdg" VORLASQL_DRIVES="M=$mnt" \
    ./vorla-sql </dev/null >"$tmp/out" 2>&1 || rc=$?
  secs=$(since "$start")
  unmount_share
  [ "$rc" -eq 0 ] || die "the conversion ended with exit code $rc: $(tail -n 3 "$tmp/run/Protokoll.TXT")"
  rows=$(sqlite3 "$tree/katalog.db" "SELECT count(*) FROM MovieData;")
  rm -f "$tree"/katalog.db*
}

cat_all() {
  mount_share
  local start
  start=$(now)
  bounded 900 bash -c 'cd "$1" && find . -type f -print0 | xargs -0 cat >/dev/null' _ "$mnt" ||
    die "find | xargs cat failed"
  secs=$(since "$start")
  unmount_share
}

parallel_floor() {
  mount_share
  bounded 900 "$build/bench/vorla_share_floor" "$mnt" "$floor_threads" >"$tmp/floor.out" ||
    die "the parallel floor failed"
  unmount_share
  read -r secs floor_files _ <"$tmp/floor.out"
}

load_before=$(uptime)
# Full reads first (each keeps what it read in XMLSTAND.DAT), then the unchanged rerun,
# which takes from there what the share's file system lets it trust.
convert -u VORLASQL_THREADS VORLASQL_FULL_READ=1; conv_default=$secs
convert VORLASQL_THREADS=1 VORLASQL_FULL_READ=1; conv_one=$secs
convert -u VORLASQL_THREADS -u VORLASQL_FULL_READ; conv_rerun=$secs
cat_all; seq_cat=$secs
parallel_floor; par_floor=$secs
load_after=$(uptime)
files=$(find "$tree" -type f | wc -l)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf 'share: %d movies (%d files) over sshfs, %d µs delay each way (%.1f ms round trip)\n' \
  "$movies" "$files" "$delay_us" "$(awk -v d="$delay_us" 'BEGIN { print 2 * d / 1000 }')"
printf '  conversion, VORLASQL_THREADS unset  %7.2f s  (%d rows)\n' "$conv_default" "$rows"
printf '  conversion, VORLASQL_THREADS=1      %7.2f s\n' "$conv_one"
printf '  unchanged rerun, THREADS unset      %7.2f s\n' "$conv_rerun"
printf '  find | xargs cat, sequential        %7.2f s\n' "$seq_cat"
printf '  parallel walk and read, %d threads  %7.2f s  (%d files)\n' "$floor_threads" "$par_floor" "$floor_files"
printf '  find | xargs cat / conversion       %7.2f   (target >= 4)\n' "$(ratio "$seq_cat" "$conv_default")"
printf '  conversion / parallel floor         %7.2f   (target <= 1.5)\n' "$(ratio "$conv_default" "$par_floor")"
# sshfs shows no change time of its own: a rerun trusts nothing there and reads every
# file, so it is held to the full read's target.
printf '  unchanged rerun / parallel floor    %7.2f   (target <= 1.5: nothing is trusted over sshfs)\n' "$(ratio "$conv_rerun" "$par_floor")"
printf '  load before: %s\n  load after:  %s\n' "${load_before#*load }" "${load_after#*load }"
