#!/usr/bin/env bash
# Drives vorla-keytest in an 80x25 tmux session: the box, its shadow and colours as
# drawn; keys as the decoder gives them; resizes, stop and continue; the terminal
# restored after a normal end and after SIGTERM; random bytes and a 10 MB burst
# neither crash nor hang it.
set -euo pipefail
source "$(dirname "$0")/tmux_lib.sh"
bin=$1

row_sgr() { T capture-pane -p -e -t k | sed -n "$1p"; }
flag() { T display -p -t k "#{$1}"; }

T -f /dev/null new-session -d -s k -x 80 -y 25 "env PS1='\$ ' bash --norc --noprofile"
T set -t k status off
wait_for '$'
T send-keys -t k "stty -g > $work/stty.before; clear" Enter
sleep 0.3

# ---- the screen as drawn, and the keys
T send-keys -t k "$bin --log $work/keys.log; echo EXIT=\$?; stty -g > $work/stty.after" Enter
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
for key in Up F2 S-F10 C-PPage S-DC M-x C-c Escape; do
  T send-keys -t k "$key"
  sleep 0.3
done
T send-keys -t k -l "ü"
wait_for "Taste 9: 252"
got=$(tr '\n' ' ' < "$work/keys.log" | sed 's/ $//')
[ "$got" = "$expected" ] || fail "keys: got '$got', expected '$expected'"

# Smaller and larger terminals: a notice in place of the screen, the screen centred;
# a resize repaints.
T resize-window -t k -x 40 -y 10
wait_for "vergrößern (jetzt 40×10)"
screen | grep -q "Tastentest" && fail "screen drawn at 40x10"
T resize-window -t k -x 200 -y 60
sleep 0.5
[ "$(cell 22 130)" = "┐" ] && [ "$(cell 36 130)" = "┘" ] || fail "box at 200x60"
[ -z "$(row 17)$(row 43)" ] || fail "something outside the centred screen at 200x60"
T resize-window -t k -x 80 -y 25
sleep 0.3

# Random bytes typed at the terminal: the program keeps reading and F12 still ends it.
bytes=$(head -c 3000 /dev/urandom | od -An -tx1 -v | tr -s ' \n' ' ')
# shellcheck disable=SC2086
T send-keys -t k -H $bytes
sleep 1
T send-keys -t k F12
wait_for "EXIT=0" 20
[ "$(flag alternate_on)" = 0 ] || fail "alternate screen left on"
[ "$(flag wrap_flag)" = 1 ] || fail "autowrap not restored"
[ "$(flag cursor_flag)" = 1 ] || fail "cursor not shown again"
sleep 0.3
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes not restored"

# ---- SIGTERM: the terminal is restored, the program dies by the signal
rm -f "$work/stty.after"
T send-keys -t k "clear; sh -c 'echo \$\$ > $work/pid; exec $bin'; echo EXIT=\$?; stty -g > $work/stty.after" Enter
wait_for "Bereit."
kill -TERM "$(cat "$work/pid")"
wait_for "EXIT=143"
[ "$(flag alternate_on)" = 0 ] || fail "alternate screen left on after SIGTERM"
sleep 0.3
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes not restored after SIGTERM"

# ---- stopped and continued: the shell gets its screen back, the program its own
T send-keys -t k "clear; sh -c 'echo \$\$ > $work/pid; exec $bin'" Enter
wait_for "Bereit."
kill -TSTP "$(cat "$work/pid")"
wait_for "Stopped"
[ "$(flag alternate_on)" = 0 ] || fail "alternate screen kept while stopped"
T send-keys -t k "fg" Enter
wait_for "Bereit."
[ "$(flag alternate_on)" = 1 ] || fail "screen not taken back after fg"
T send-keys -t k a
wait_for "Taste 1: 97"
T send-keys -t k F12
for ((i = 0; i < 50; i++)); do [ "$(flag alternate_on)" = 0 ] && break; sleep 0.1; done
[ "$(flag alternate_on)" = 0 ] || fail "F12 after fg did not end the program"

# ---- a 10 MB burst through a pipe, shown on the terminal
head -c 10000000 /dev/urandom > "$work/burst"
T send-keys -t k "clear; cat $work/burst | $bin --no-exit-key; echo BURST=\$?" Enter
wait_for "BURST=0" 240
[ "$(flag alternate_on)" = 0 ] || fail "alternate screen left on after the burst"

# ---- output that is no terminal gets no escape sequences
"$bin" --no-exit-key < "$work/burst" > "$work/out.txt" || fail "redirected run failed"
[ ! -s "$work/out.txt" ] || fail "escape sequences written to a redirected output"
echo "terminal key test passed"
