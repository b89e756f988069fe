# tmux_lib.sh - drives console programs in a tmux server of their own (80x25), for the
# end-to-end tests on Linux and under Wine and the terminal key test. Keys go one at a
# time, each after the screen shows that the program waits for it; every wait polls a
# state and is bounded, none sleeps for a fixed time.
#
# The sourcing script sets (and may change them between runs):
#   TMUX_SOCK    the socket name of its tmux server
#   STATE        a folder for the tmux settings and each window's exit code
#   DEADLINE     the value of SECONDS after which no wait goes on
#   RUN, INI     the run folder and its settings file
#   PROGRAM_CMD  how the program is started in the run folder ("./vorla-sql")
#   HOST_DRIVE   the drive that shows the host's root ("C"; Wine: "Z")
#   FAIL_TAG     optional: named in failure messages

POLL_SECONDS=${POLL_SECONDS:-60}

tm() {
  [ -f "$STATE/tmux.conf" ] ||
    printf 'set -g status off\nset -g remain-on-exit on\nset -g escape-time 0\n' >"$STATE/tmux.conf"
  tmux -L "$TMUX_SOCK" -f "$STATE/tmux.conf" "$@"
}

screen() { tm capture-pane -p -t "${1:-main}" 2>/dev/null || true; }
row() { screen "${2:-main}" | sed -n "${1}p"; }  # row n (1-based) of a window
# The character in one cell (row, column; 1-based) of the window "main".
cell() { local line; line=$(row "$1"); echo "${line:$(($2 - 1)):1}"; }

fail() {
  echo "FAIL${FAIL_TAG:+ [$FAIL_TAG]}: $*" >&2
  local w
  for w in $(tm list-windows -a -F '#{window_name}' 2>/dev/null); do
    echo "--- screen of $w:" >&2
    screen "$w" >&2
  done
  exit 1
}

# poll condition [seconds]: evaluates the condition until it holds; false when it did
# not within the seconds (default POLL_SECONDS) or by the deadline.
poll() {
  local cond=$1 limit=$((SECONDS + ${2:-$POLL_SECONDS}))
  [ "$limit" -le "$DEADLINE" ] || limit=$DEADLINE
  while ! eval "$cond"; do
    [ "$SECONDS" -lt "$limit" ] || return 1
    sleep 0.05
  done
}

# holds condition seconds: the condition stays true the whole time, checked every 50 ms
# (for what must not happen yet, such as a key acted on too early); false at once when
# it fails.
holds() {
  local cond=$1 checks=$(($2 * 20))
  while [ "$checks" -gt 0 ]; do
    eval "$cond" || return 1
    sleep 0.05
    checks=$((checks - 1))
  done
}

wait_for() {  # text [window]: the text shows anywhere on the screen
  poll "screen '${2:-main}' | grep -qF -- $(printf '%q' "$1")" || fail "screen never showed: $1"
}

wait_row() {  # n text [window]: row n shows the text
  poll "row $1 '${3:-main}' | grep -qF -- $(printf '%q' "$2")" || fail "row $1 never showed: $2"
}

# The folder chooser's marked line (yellow on blue) shows the text: a key typed before
# the marked line has moved would be dropped behind the arrow key before it.
wait_selected() {  # text [window]
  poll "tm capture-pane -e -p -t '${2:-main}' | grep -qF -- $(printf '%q' $'\e[93m\e[44m'"<DIR> $1")" ||
    fail "the chooser never marked: $1"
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

# new_session args...: tm new-session with them. A server killed just before may still
# hold its socket, and a new session can meet it dying ("server exited unexpectedly"):
# tried again, it starts a fresh server.
new_session() {
  local try
  for try in 1 2 3 4 5; do
    tm new-session "$@" && return 0
    sleep 0.2
  done
  fail "no tmux session"
}

# launch window command [after]: runs the command in the run folder in a new window
# (the first one makes the session), then the shell command `after`. The command's
# exit code lands in $STATE/exit.<window> last, in one step, so a wait for it also
# waits for what `after` writes.
launch() {
  local name=$1 cmd=$2 after=${3:-}
  local exits="'$STATE/exit.$name'"
  local line="cd '$RUN' && $cmd; rc=\$?; ${after:+$after; }echo \$rc >$exits.new; mv $exits.new $exits"
  if tm has-session 2>/dev/null; then
    tm new-window -d -n "$name" "$line"
  else
    new_session -d -s run -n "$name" -x 80 -y 25 "$line"
  fi
}

wait_exit() {  # [window]: prints the program's exit code once it ended
  local name=${1:-main}
  poll "[ -s '$STATE/exit.$name' ]" || fail "program in $name did not end"
  cat "$STATE/exit.$name"
}

# Shift+F10 at a key wait and Enter at the number prompt: the screen lands in M1.TXT,
# 25 lines of 80 characters plus CR LF.
capture_to_m1() {
  key S-F10
  wait_row 25 'Bildschirm in Datei "M'
  key Enter
  wait_gone 'Bildschirm in Datei'
  poll "[ -f '$RUN/M1.TXT' ] && [ \$(stat -c %s '$RUN/M1.TXT') -eq 2050 ]" ||
    fail "M1.TXT missing or not 2050 bytes"
}

# The program form of a host path.
program_path() { local p=$1; printf '%s:%s' "$HOST_DRIVE" "${p//\//\\}"; }

# Runs the program once without a terminal (input from /dev/null ends the run);
# prints its exit code; its error output goes to $STATE/stderr.
run_unattended() {
  local rc=0
  (cd "$RUN" && $PROGRAM_CMD </dev/null >/dev/null 2>"$STATE/stderr") || rc=$?
  echo "$rc"
}

# The settings file as the program creates it on its first start.
make_settings() {
  [ -f "$INI" ] || run_unattended >/dev/null
  [ -f "$INI" ] || fail "the program created no settings file"
}

# set_key KEY VALUE in the settings file (KEY as written in the file: "Table " carries
# its blank).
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
