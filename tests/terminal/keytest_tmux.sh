#!/usr/bin/env bash
# Drives vorla-keytest in an 80x25 tmux session: the box, its shadow and colours as
# drawn; keys as the decoder gives them; resizes, stop and continue; the terminal
# restored after a normal end and after SIGTERM; random bytes and a 10 MB burst
# neither crash nor hang it.
set -euo pipefail
export LC_ALL=C.UTF-8
bin=$(realpath "$1")
work=$(mktemp -d)
STATE=$work
TMUX_SOCK=vorla-keytest-$$
DEADLINE=$((SECONDS + 540))
RUN=$work
source "$(dirname "$0")/../tmux_lib.sh"
cleanup() { tm kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

row_sgr() { tm capture-pane -p -e -t main | sed -n "$1p"; }
flag() { tm display -p -t main "#{$1}"; }
wait_size() {  # columns rows: the pane has that size
  poll "[ \"\$(flag pane_width)x\$(flag pane_height)\" = $1x$2 ]" || fail "the pane never became $1x$2"
}
# run command: types a command line for the shell in the pane (first clearing what
# an earlier key may have left on the line).
run() { key C-u; type_text "$1"; key Enter; }

launch main "env PS1='\$ ' bash --norc --noprofile"
wait_for '$'
run "stty -g > $work/stty.before; clear"
poll "[ -s $work/stty.before ]" || fail "the shell wrote no terminal modes"

# ---- the screen as drawn, and the keys
run "$bin --log $work/keys.log; echo EXIT=\$?; stty -g > $work/stty.after"
wait_for "Bereit."
[ "$(flag alternate_on)" = 1 ] || fail "alternate screen not entered"
[ "$(flag wrap_flag)" = 0 ] || fail "autowrap still on"

row 1 | grep -q '^ Vorla-SQL  Tastentest für das Terminal' || fail "title bar text"
row_sgr 1 | grep -q $'\e\\[93m\e\\[44m Vorla' || fail "title bar colours (yellow on blue)"
[ "$(cell 5 10)" = "┌" ] && [ "$(cell 5 70)" = "┐" ] || fail "top frame corners"
row 5 | grep -q '─ Tasten ─' || fail "box title in the frame"
[ "$(cell 19 10)" = "└" ] && [ "$(cell 19 70)" = "┘" ] || fail "bottom frame corners"
[ "$(cell 12 10)" = "│" ] && [ "$(cell 12 70)" = "│" ] || fail "frame sides"
row_sgr 6 | grep -q $'\e\\[96m\e\\[44m│ Bereit\\.' || fail "box colours (light cyan on blue)"
row_sgr 6 | grep -q $'│\e\\[90m\e\\[40m  ' || fail "shadow right of the box"
row_sgr 20 | grep -q $'^          \e\\[90m  ' || fail "shadow below the box"

expected="0+72 0+60 0+93 0+132 0+83 0+45 3 27 252"
n=0
# Each key after the last one shows: keys typed ahead of an extended key are dropped.
for k in Up F2 S-F10 C-PPage S-DC M-x C-c Escape; do
  key "$k"
  n=$((n + 1))
  wait_for "Taste $n: "
done
type_text "ü"
wait_for "Taste 9: 252"
got=$(tr '\n' ' ' < "$work/keys.log" | sed 's/ $//')
[ "$got" = "$expected" ] || fail "keys: got '$got', expected '$expected'"

# Smaller and larger terminals: a notice in place of the screen, the screen centred;
# a resize repaints.
tm resize-window -t main -x 40 -y 10
wait_size 40 10
wait_for "vergrößern (jetzt 40×10)"
screen | grep -q "Tastentest" && fail "screen drawn at 40x10"
tm resize-window -t main -x 200 -y 60
wait_size 200 60
poll '[ "$(cell 36 130)" = "┘" ]' || fail "no repaint at 200x60"
[ "$(cell 22 130)" = "┐" ] && [ "$(cell 36 130)" = "┘" ] || fail "box at 200x60"
[ -z "$(row 17)$(row 43)" ] || fail "something outside the centred screen at 200x60"
tm resize-window -t main -x 80 -y 25
wait_size 80 25

# Random bytes typed at the terminal: the program keeps reading and F12 still ends it.
bytes=$(head -c 3000 /dev/urandom | od -An -tx1 -v | tr -s ' \n' ' ')
# shellcheck disable=SC2086
tm send-keys -t main -H $bytes
# A byte sequence may have made F12 part of an escape sequence, or an extended key
# read after it may have dropped it: F12 again until the program logs it.
f12_logged() { [ "$(tail -n 1 "$work/keys.log")" = "0+134" ]; }
for ((i = 0; i < 20; i++)); do
  key F12
  poll f12_logged 3 && break
done
f12_logged || fail "F12 after random bytes never read"
wait_for "EXIT=0"
[ "$(flag alternate_on)" = 0 ] || fail "alternate screen left on"
[ "$(flag wrap_flag)" = 1 ] || fail "autowrap not restored"
[ "$(flag cursor_flag)" = 1 ] || fail "cursor not shown again"
poll "[ -s $work/stty.after ]" || fail "the shell wrote no terminal modes"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes not restored"

# ---- SIGTERM: the terminal is restored, the program dies by the signal
rm -f "$work/stty.after"
run "clear; sh -c 'echo \$\$ > $work/pid; exec $bin'; echo EXIT=\$?; stty -g > $work/stty.after"
wait_for "Bereit."
kill -TERM "$(cat "$work/pid")"
wait_for "EXIT=143"
[ "$(flag alternate_on)" = 0 ] || fail "alternate screen left on after SIGTERM"
poll "[ -s $work/stty.after ]" || fail "the shell wrote no terminal modes"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes not restored after SIGTERM"

# ---- stopped and continued: the shell gets its screen back, the program its own
run "clear; sh -c 'echo \$\$ > $work/pid; exec $bin'"
wait_for "Bereit."
kill -TSTP "$(cat "$work/pid")"
wait_for "Stopped"
[ "$(flag alternate_on)" = 0 ] || fail "alternate screen kept while stopped"
run fg
wait_for "Bereit."
[ "$(flag alternate_on)" = 1 ] || fail "screen not taken back after fg"
key a
wait_for "Taste 1: 97"
key F12
poll '[ "$(flag alternate_on)" = 0 ]' || fail "F12 after fg did not end the program"

# ---- a 10 MB burst through a pipe, shown on the terminal
head -c 10000000 /dev/urandom > "$work/burst"
run "clear; cat $work/burst | $bin --no-exit-key; echo BURST=\$?"
poll "screen | grep -qF BURST=0" 300 || fail "the burst was not read to its end"
[ "$(flag alternate_on)" = 0 ] || fail "alternate screen left on after the burst"

# ---- output that is no terminal gets no escape sequences
"$bin" --no-exit-key < "$work/burst" > "$work/out.txt" || fail "redirected run failed"
[ ! -s "$work/out.txt" ] || fail "escape sequences written to a redirected output"
echo "terminal key test passed"
