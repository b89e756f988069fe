# lib.sh - shared steps of the end-to-end tests. Each test gets a fresh run folder
# with its own copy of the program, its own XDG_RUNTIME_DIR (so the one-copy lock is
# its own) and its own tmux server (tests/tmux_lib.sh).
#
# Usage in a scenario:  source "$(dirname "$0")/lib.sh" "$1"   ($1: the program)
set -euo pipefail

PROGRAM=${1:?usage: scenario.sh path/to/vorla-sql}
T=$(mktemp -d /tmp/vse.XXXXXX)   # short: typed paths are cut at 80 characters
RUN=$T/run
INI=$RUN/vorla-sql.INI
mkdir -p "$RUN" "$T/xdg"
chmod 700 "$T/xdg"
cp "$PROGRAM" "$RUN/vorla-sql"
export XDG_RUNTIME_DIR=$T/xdg
export VORLASQL_DRIVES=${VORLASQL_DRIVES:-}
DEADLINE=$((SECONDS + ${E2E_TIMEOUT:-240}))
TMUX_SOCK=vse-$$-$RANDOM
STATE=$T
PROGRAM_CMD=./vorla-sql
HOST_DRIVE=C
source "$(dirname "${BASH_SOURCE[0]}")/../tmux_lib.sh"

cleanup() {
  tm kill-server 2>/dev/null || true
  [ -n "${E2E_KEEP:-}" ] || rm -rf "$T"
}
trap cleanup EXIT

pass() { echo "PASS: $(basename "$0" .sh)"; }

# start_program [window] [env assignments...]: ./vorla-sql in the run folder, inside
# tmux. When it ends, its exit code and the terminal's mode are kept for checks.
start_program() {
  local name=${1:-main}
  shift || true
  launch "$name" "env XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' VORLASQL_DRIVES='$VORLASQL_DRIVES' $* ./vorla-sql" \
    "stty -a >'$T/stty.$name' 2>&1"
}

# The terminal is back in its normal (cooked) mode after the program ended.
terminal_restored() { grep -qw icanon "$T/stty.${1:-main}" && ! grep -qw -- -icanon "$T/stty.${1:-main}"; }

# Small movie tree: host folder $1, movies given as "folder|genre|rating|year".
make_movie() {
  local dir=$1 genre=$2 rating=$3 year=$4
  mkdir -p "$dir"
  printf '<?xml version="1.0" encoding="utf-8"?>\r\n<movie>\r\n  <genres>\r\n    <genre>%s</genre>\r\n  </genres>\r\n  <rating>%s</rating>\r\n  <year>%s</year>\r\n</movie>\r\n' \
    "$genre" "$rating" "$year" >"$dir/movie.xml"
}

# Holds an exclusive lock on a database until release_db_lock.
hold_db_lock() {
  mkfifo "$T/lockfifo"
  sqlite3 "$1" <"$T/lockfifo" >/dev/null 2>&1 &
  LOCK_PID=$!
  exec 9>"$T/lockfifo"
  # The holder waits out a probe that holds the file at that moment, rather than
  # giving up the lock it was asked for.
  printf '.timeout 60000\nBEGIN EXCLUSIVE;\nSELECT 1;\n' >&9
  # The lock is taken once a second connection is refused.
  poll "! sqlite3 '$1' 'BEGIN IMMEDIATE; ROLLBACK;' >/dev/null 2>&1" || fail "could not lock $1"
}
release_db_lock() {
  exec 9>&-
  wait "$LOCK_PID" 2>/dev/null || true
}

# The common case: drive M: is $T/m, the settings convert M:\Filme\ into kat.db,
# table Movies (pass "" to leave Quelle unset).
use_drive_m() {
  M=$T/m
  export VORLASQL_DRIVES="M=$M${1:-}"
  mkdir -p "$M/Filme"
}
settings_for_filme() {
  make_settings
  set_key Zieldb kat.db
  set_key "Table " Movies
  set_key Quelle "${1-\"M:\\Filme\\\"}"
}
two_movies() {
  make_movie "$M/Filme/Alpha (2001)" Action 8.5 2001
  make_movie "$M/Filme/Beta (1999)" Drama 6 1999
}
