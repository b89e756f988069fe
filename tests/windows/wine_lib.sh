# wine_lib.sh - steps shared by the Windows tests under Wine. Sourced by
# scripts/windows-test.sh, which sets WIN (the Windows build folder), T (this test run's
# folder) and BASE_PREFIX (the Wine prefix made once for the run).
#
# Each scenario runs in a folder of its own with its own copy of the prefix (so its own
# wineserver and named objects) and its own tmux server (80x25).

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# scenario NAME: a fresh folder $S with run/ holding the program, a prefix copy and a
# tmux socket; ends the previous scenario's wineserver and tmux first.
scenario() {
  end_scenario
  SNAME=$1
  S=$T/$1
  RUN=$S/run
  INI=$RUN/vorla-sql.INI
  SOCK=vwt-$$-$1
  mkdir -p "$RUN"
  cp -a "$BASE_PREFIX" "$S/prefix"
  export WINEPREFIX=$S/prefix
  cp "$WIN/vorla-sql.exe" "$RUN/"
  DEADLINE=$((SECONDS + 120))
}

end_scenario() {
  [ -n "${SOCK:-}" ] && tmux -L "$SOCK" kill-server 2>/dev/null || true
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    # A prefix copy is about 700 MB: keep only the one being used.
    [ "$WINEPREFIX" = "${S:-}/prefix" ] && rm -rf "$WINEPREFIX"
  fi
  SOCK=
}

# The program path of a host path: Wine's drive Z: is the host root.
zpath() { printf 'Z:%s' "${1//\//\\}"; }

tm() { tmux -L "$SOCK" "$@"; }
screen() { tm capture-pane -p -t "${1:-main}" 2>/dev/null || true; }
row() { screen "${2:-main}" | sed -n "${1}p"; }

fail() {
  echo "FAIL [$SNAME]: $*" >&2
  local w
  for w in $(tm list-windows -F '#{window_name}' 2>/dev/null); do
    echo "--- screen of $w:" >&2
    screen "$w" >&2
  done
  exit 1
}

poll() {  # condition [seconds]
  local limit=$((SECONDS + ${2:-30}))
  [ "$limit" -le "$DEADLINE" ] || limit=$DEADLINE
  while ! eval "$1"; do
    [ "$SECONDS" -lt "$limit" ] || return 1
    sleep 0.1
  done
}

wait_for() { poll "screen '${2:-main}' | grep -qF -- $(printf '%q' "$1")" || fail "screen never showed: $1"; }
wait_row() { poll "row $1 '${3:-main}' | grep -qF -- $(printf '%q' "$2")" || fail "row $1 never showed: $2"; }
wait_gone() { poll "! screen '${2:-main}' | grep -qF -- $(printf '%q' "$1")" || fail "screen still shows: $1"; }
key() { tm send-keys -t "${2:-main}" "$1"; }
type_text() { tm send-keys -t "${2:-main}" -l "$1"; }

# start [window] [command, default "wine vorla-sql.exe"]: runs it in tmux, in
# the run folder; its exit code lands in $S/exit.<window>.
start() {
  local name=${1:-main}
  shift || true
  local cmd="cd '$RUN' && WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all WINEDLLOVERRIDES='$WINEDLLOVERRIDES' ${*:-wine vorla-sql.exe}; echo \$? >'$S/exit.$name'"
  if tm has-session 2>/dev/null; then
    tm new-window -d -n "$name" "$cmd"
  else
    tm -f /dev/null new-session -d -s w -n "$name" -x 80 -y 25 "$cmd"
    tm set -g status off
    tm set -g escape-time 0
  fi
}

wait_exit() {  # [window]: prints the exit code once the program ended
  poll "[ -s '$S/exit.${1:-main}' ]" 30 || fail "program in ${1:-main} did not end"
  cat "$S/exit.${1:-main}"
}

# set_key KEY VALUE in the settings file (KEY as written: "Table " carries its blank).
set_key() {
  KEY="$1" VALUE="$2" awk '
    BEGIN { k = ENVIRON["KEY"] " ="; v = ENVIRON["VALUE"] }
    index($0, k) == 1 { print ENVIRON["KEY"] " = " v "\r"; next }
    { print }' "$INI" >"$INI.new"
  mv "$INI.new" "$INI"
}

# The settings file as the program makes it on its first start: run once without a
# console (standard input from /dev/null ends the run).
first_settings() {
  (cd "$RUN" && wine vorla-sql.exe </dev/null >/dev/null 2>&1) || true
  [ -f "$INI" ] || fail "no settings file after a run without a console"
}
