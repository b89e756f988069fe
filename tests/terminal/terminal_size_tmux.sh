#!/usr/bin/env bash
# Terminals of other sizes than 80x25, in tmux: a smaller one shows the notice with its
# size and holds the keys typed meanwhile; once large enough the screen is back and the
# keys act. A larger one shows the screen centred, the cursor moved with it. A
# conversion goes on while the notice shows and while the terminal is resized many
# times a second, down to 1x1.
#
#   terminal_size_tmux.sh path/to/vorla-keytest path/to/vorla-sql
set -euo pipefail
export LC_ALL=C.UTF-8
keytest=$1
program=$2
work=$(mktemp -d /tmp/vtt.XXXXXX)
STATE=$work
TMUX_SOCK=vorla-size-$$
DEADLINE=$((SECONDS + 580))
RUN=$work/run
INI=$RUN/vorla-sql.INI
source "$(dirname "$0")/../tmux_lib.sh"
storm_pid=
cleanup() {
  [ -z "$storm_pid" ] || kill "$storm_pid" 2>/dev/null || true
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cursor() { tm display -p -t main '#{cursor_x},#{cursor_y}'; }
size() { tm resize-window -t main -x "$1" -y "$2"; }
notice() { echo "Bitte das Fenster auf mindestens 80×25 Zeichen vergrößern (jetzt $1)"; }
# Runs a command in a fresh session of the given size; its exit code goes to $work/exit.
start() {
  local columns=$1 rows=$2
  shift 2
  tm kill-server 2>/dev/null || true
  rm -f "$work/exit"
  new_session -d -s run -n main -x "$columns" -y "$rows" "$*; echo \$? > $work/exit; sleep 600"
}
exit_code() { poll "[ -s $work/exit ]" 30 || fail "program did not end"; cat "$work/exit"; }

# ---- the key test: notice, held key, centred screen, 1x1
start 80 24 "$keytest --log $work/keys.log"
wait_for "$(notice 80×24)"
screen | grep -q "Tastentest" && fail "screen drawn in a terminal one row short"
key a
holds "[ ! -s '$work/keys.log' ]" 1 || fail "key read while the notice showed: $(cat "$work/keys.log")"
size 80 25
wait_for "Taste 1: 97"
row 1 | grep -q '^ Vorla-SQL  Tastentest' || fail "title not in row 1 at 80x25"
[ "$(cell 5 10)" = "┌" ] || fail "box corner at 80x25"
home=$(cursor)

size 120 40
poll '[ "$(cell 12 30)" = "┌" ]' 10 || fail "box not centred at 120x40"
row 8 | grep -qE '^ {21}Vorla-SQL  Tastentest' || fail "title row at 120x40: $(row 8)"
[ "$(cell 26 90)" = "┘" ] || fail "bottom right corner at 120x40"
[ -z "$(screen | sed -n '1,7p;33,40p' | tr -d ' \n')" ] || fail "margin above or below not blank"
[ -z "$(screen | sed -n '8,32p' | cut -c1-20 | tr -d ' \n')" ] || fail "left margin not blank"
[ "$(cursor)" = "$((${home%,*} + 20)),$((${home#*,} + 7))" ] ||
  fail "cursor at $(cursor), not moved with the screen from $home"
key b
wait_for "Taste 2: 98"

size 1 1
poll '[ "$(screen)" = "B" ]' 10 || fail "1x1 shows '$(screen)'"
size 80 25
wait_for "Taste 2: 98"
key F12
[ "$(exit_code)" = 0 ] || fail "key test ended with $(cat "$work/exit")"
[ "$(tr '\n' ' ' < "$work/keys.log")" = "97 98 0+134 " ] || fail "keys: $(cat "$work/keys.log")"

# ---- the program: a key typed while the notice shows acts once the screen is back
mkdir -p "$work/run" "$work/xdg" "$work/m/Filme"
chmod 700 "$work/xdg"
cp "$program" "$work/run/vorla-sql"
run="cd $work/run && env XDG_RUNTIME_DIR=$work/xdg VORLASQL_DRIVES=M=$work/m ./vorla-sql"
start 80 25 "$run"
wait_for "Weiter mit <Enter>"
size 80 24
wait_for "$(notice 80×24)"
key Enter
holds "[ ! -s '$work/exit' ]" 1 || fail "Enter acted on while the notice showed"
screen | grep -qF "$(notice 80×24)" || fail "notice gone before the terminal grew"
size 80 25
[ "$(exit_code)" = 0 ] || fail "first start ended with $(cat "$work/exit")"

# ---- a conversion under way goes on while the notice shows
set_key Zieldb kat.db
set_key "Table " Movies
set_key Quelle '"M:\Filme\"'
set_key AutoStart TRUE
movies() {  # count: that many movie folders under M:\Filme
  local i
  (cd "$work/m/Filme" && seq -f 'Film %g' "$1" | xargs -d '\n' mkdir -p)
  for ((i = 1; i <= $1; i++)); do
    printf '<movie><genres><genre>Drama</genre></genres><year>%d</year></movie>\r\n' \
      $((1900 + i % 100)) > "$work/m/Filme/Film $i/movie.xml"
  done
}
rows_in_table() { sqlite3 "$work/m/Filme/kat.db" 'SELECT count(*) FROM Movies;' 2>/dev/null; }
movies 50
start 80 24 "$run"
wait_for "$(notice 80×24)"
poll '[ "$(rows_in_table)" = 50 ]' 60 || fail "no conversion while the notice showed"
screen | grep -qF "$(notice 80×24)" || fail "notice gone though the terminal is still small"
size 80 25
wait_for "Weiter mit <Enter>"
screen | grep -q "Automatisch konvertiert" || fail "result of the conversion not shown"
key Enter
[ "$(exit_code)" = 0 ] || fail "run with the notice ended with $(cat "$work/exit")"

# ---- resized many times a second during a conversion, down to 1x1
movies 3000
rm -f "$work/m/Filme/kat.db" "$work/run/Protokoll.TXT"
start 80 25 "$run"
# The storm stops at a file, after its resize in flight: a killed loop could leave one
# landing after the final size below.
rm -f "$work/storm.stop"
(
  sizes=(1x1 80x24 120x40 40x10 80x25 1x30 200x5 81x26 2x2 300x90)
  for ((i = 0; ; i++)); do
    [ ! -e "$work/storm.stop" ] || exit 0
    s=${sizes[i % ${#sizes[@]}]}
    tm resize-window -t main -x "${s%x*}" -y "${s#*x}" 2>/dev/null || true
    sleep 0.02
  done
) &
storm_pid=$!
poll "grep -aq 'fehlerfrei erzeugt' $work/run/Protokoll.TXT 2>/dev/null" 240 ||
  fail "conversion did not end during the resizes"
touch "$work/storm.stop"
wait "$storm_pid" 2>/dev/null || true
storm_pid=
size 80 25
wait_for "Weiter mit <Enter>"
[ "$(rows_in_table)" = 3000 ] || fail "table holds $(rows_in_table) rows after the resizes"
key Enter
[ "$(exit_code)" = 0 ] || fail "run with the resizes ended with $(cat "$work/exit")"
echo "terminal size test passed"
