# lib.sh - shared steps of the end-to-end tests. Each test gets a fresh run folder
# with its own copy of the program, its own XDG_RUNTIME_DIR (so the one-copy lock is
# its own) and its own tmux server (80x25). Keys go one at a time, each after the
# screen shows that the program waits for it; every wait is polled and bounded.
#
# Usage in a scenario:  source "$(dirname "$0")/lib.sh" "$1"   ($1: the program)
set -euo pipefail

PROGRAM=${1:?usage: scenario.sh path/to/vorla-sql}
T=$(mktemp -d /tmp/vse.XXXXXX)   # short: typed paths are cut at 80 characters
RUN=$T/run
INI=$RUN/vorla-sql.INI
SOCK=vse-$$-$RANDOM
mkdir -p "$RUN" "$T/xdg"
chmod 700 "$T/xdg"
cp "$PROGRAM" "$RUN/vorla-sql"
export XDG_RUNTIME_DIR=$T/xdg
export VORLASQL_DRIVES=${VORLASQL_DRIVES:-}
E2E_DEADLINE=$((SECONDS + ${E2E_TIMEOUT:-100}))

cat >"$T/tmux.conf" <<'CONF'
set -g status off
set -g remain-on-exit on
set -g escape-time 0
CONF

cleanup() {
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  [ -n "${E2E_KEEP:-}" ] || rm -rf "$T"
}
trap cleanup EXIT

tm() { tmux -L "$SOCK" -f "$T/tmux.conf" "$@"; }

screen() { tm capture-pane -p -t "${1:-main}" 2>/dev/null || true; }

fail() {
  echo "FAIL: $*" >&2
  local w
  for w in $(tm list-windows -a -F '#{window_name}' 2>/dev/null); do
    echo "--- screen of $w:" >&2
    screen "$w" >&2
  done
  exit 1
}

pass() { echo "PASS: $(basename "$0" .sh)"; }

# Polls a condition (a command) up to $2 seconds, never past the test's deadline.
poll() {
  local cond=$1 limit=$((SECONDS + ${2:-20}))
  [ "$limit" -le "$E2E_DEADLINE" ] || limit=$E2E_DEADLINE
  while ! eval "$cond"; do
    [ "$SECONDS" -lt "$limit" ] || return 1
    sleep 0.05
  done
}

# Program form of a host path: drive C: is the host root.
drive_form() { local p=$1; printf 'C:%s' "${p//\//\\}"; }

# start_program [window] [env assignments...]: ./vorla-sql in the run folder, inside
# tmux. When it ends, its exit code and the terminal's mode are kept for checks.
start_program() {
  local name=${1:-main}
  shift || true
  local envs="XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' VORLASQL_DRIVES='$VORLASQL_DRIVES' $*"
  local cmd="cd '$RUN' && env $envs ./vorla-sql; echo \$? >'$T/exit.$name'; stty -a >'$T/stty.$name' 2>&1"
  if tm has-session 2>/dev/null; then
    tm new-window -d -n "$name" "$cmd"
  else
    tm new-session -d -s e2e -n "$name" -x 80 -y 25 "$cmd"
  fi
}

# Screen row n (1-based) of a window.
row() { screen "${2:-main}" | sed -n "${1}p"; }

wait_for() {  # text [window]: the text shows anywhere on the screen
  poll "screen '${2:-main}' | grep -qF -- $(printf '%q' "$1")" || fail "screen never showed: $1"
}

wait_row() {  # n text [window]: row n shows the text
  poll "row $1 '${3:-main}' | grep -qF -- $(printf '%q' "$2")" || fail "row $1 never showed: $2"
}

wait_gone() {  # text [window]
  poll "! screen '${2:-main}' | grep -qF -- $(printf '%q' "$1")" || fail "screen still shows: $1"
}

wait_cursor() {  # column row [window]: 1-based cursor position
  poll "[ \"\$(tm display -p -t '${3:-main}' '#{cursor_x},#{cursor_y}')\" = '$(($1 - 1)),$(($2 - 1))' ]" ||
    fail "cursor never reached column $1, row $2"
}

key() { tm send-keys -t "${2:-main}" "$1"; }         # one key, by tmux's name
type_text() { tm send-keys -t "${2:-main}" -l "$1"; }  # plain characters

# Waits until the program in the window ended; prints its exit code.
wait_exit() {
  local name=${1:-main}
  poll "[ -s '$T/exit.$name' ]" 30 || fail "program in $name did not end"
  cat "$T/exit.$name"
}

# The terminal is back in its normal (cooked) mode after the program ended.
terminal_restored() { grep -qw icanon "$T/stty.${1:-main}" && ! grep -qw -- -icanon "$T/stty.${1:-main}"; }

# Runs the program once without a terminal; prints its exit code.
run_unattended() {
  local rc=0
  (cd "$RUN" && ./vorla-sql </dev/null >/dev/null 2>"$T/stderr") || rc=$?
  echo "$rc"
}

# The settings file as the program creates it, then keys set: set_key KEY VALUE
# (KEY as written in the file: "Table " carries its blank).
make_settings() {
  [ -f "$INI" ] || run_unattended >/dev/null
  [ -f "$INI" ] || fail "the program created no settings file"
}
set_key() {
  KEY="$1" VALUE="$2" awk '
    BEGIN { k = ENVIRON["KEY"] " ="; v = ENVIRON["VALUE"] }
    index($0, k) == 1 { print ENVIRON["KEY"] " = " v "\r"; next }
    { print }' "$INI" >"$INI.new"
  mv "$INI.new" "$INI"
}
ini_value() {  # key: the value as the file holds it (quotes kept)
  KEY="$1" awk 'BEGIN { k = ENVIRON["KEY"] " =" }
    index($0, k) == 1 { v = substr($0, length(k) + 1); sub(/\r$/, "", v); sub(/^ +/, "", v); print v }' "$INI"
}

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
  echo "BEGIN EXCLUSIVE; SELECT 1;" >&9
  # The lock is taken once a second connection is refused.
  poll "! sqlite3 '$1' 'BEGIN IMMEDIATE; ROLLBACK;' >/dev/null 2>&1" 10 || fail "could not lock $1"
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
