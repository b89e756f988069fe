# wine_lib.sh - steps of the Windows tests under Wine, on top of tests/tmux_lib.sh.
# Sourced by scripts/windows-test.sh, which sets WIN (the Windows build folder), T (this
# test run's folder) and BASE_PREFIX (the Wine prefix made once for the run).
#
# Each scenario runs in a folder of its own with its own copy of the prefix (so its own
# wineserver and named objects) and its own tmux server (80x25).

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
source "$(dirname "${BASH_SOURCE[0]}")/../tmux_lib.sh"
PROGRAM_CMD="wine vorla-sql.exe"
HOST_DRIVE=Z   # Wine's drive Z: is the host root

# scenario NAME: a fresh folder $S with run/ holding the program, a prefix copy and a
# tmux socket; ends the previous scenario's wineserver and tmux first.
scenario() {
  end_scenario
  FAIL_TAG=$1
  S=$T/$1
  STATE=$S
  RUN=$S/run
  INI=$RUN/vorla-sql.INI
  TMUX_SOCK=vwt-$$-$1
  mkdir -p "$RUN"
  cp -a "$BASE_PREFIX" "$S/prefix"
  export WINEPREFIX=$S/prefix
  cp "$WIN/vorla-sql.exe" "$RUN/"
  DEADLINE=$((SECONDS + 240))
}

end_scenario() {
  [ -n "${TMUX_SOCK:-}" ] && tmux -L "$TMUX_SOCK" kill-server 2>/dev/null || true
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    # A prefix copy is about 700 MB: keep only the one being used.
    [ "$WINEPREFIX" = "${S:-}/prefix" ] && rm -rf "$WINEPREFIX"
  fi
  TMUX_SOCK=
}

# start [window] [command, default "wine vorla-sql.exe"]: runs it in tmux, in the run
# folder; its exit code lands in $S/exit.<window>, its standard error in
# $S/stderr.<window>: Wine writes messages of its own there (a drive's volume label it
# cannot read), which on the terminal would push the screen a row down.
start() {
  local name=${1:-main}
  shift || true
  launch "$name" "WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all WINEDLLOVERRIDES='$WINEDLLOVERRIDES' ${*:-$PROGRAM_CMD} 2>>'$S/stderr.$name'"
}
