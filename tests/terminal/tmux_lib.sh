# tmux_lib.sh - steps shared by the terminal tests: a tmux server of their own, a work
# folder, and reading the screen of the session "k". Source it after set -euo pipefail;
# a script that starts background jobs stops them in on_exit.
export LC_ALL=C.UTF-8
work=$(mktemp -d /tmp/vtt.XXXXXX)
sock=vorla-term-$$
T() { tmux -L "$sock" "$@"; }
on_exit() { :; }
cleanup() {
  on_exit
  T kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

screen() { T capture-pane -p -t k; }
fail() {
  echo "FAIL: $*"
  echo "--- screen:"; screen || true
  exit 1
}
# Polls a condition up to $2 seconds (default 20).
poll() {
  local limit=$((SECONDS + ${2:-20}))
  until eval "$1"; do
    [ "$SECONDS" -lt "$limit" ] || return 1
    sleep 0.05
  done
}
# Waits up to $2 seconds (default 10) for a text on the screen.
wait_for() { poll "screen | grep -qF -- $(printf '%q' "$1")" "${2:-10}" || fail "waited for '$1'"; }
row() { screen | sed -n "$1p"; }
# The character in one cell (row, column; 1-based).
cell() { local line; line=$(row "$1"); echo "${line:$(($2 - 1)):1}"; }
