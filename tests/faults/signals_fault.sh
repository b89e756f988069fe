#!/usr/bin/env bash
# SIGTERM, SIGHUP and Ctrl+C during a scan, and the terminal closed under the program (tmux
# kill-session): the program ends, no process is left behind, the terminal (where it
# still exists) has its modes and its normal screen back, and the protocol holds
# every line written before the end (the folders without XML counted on screen) and,
# last, the signal that ended it.
source "$(dirname "$0")/lib.sh" "$1"

command -v tmux >/dev/null || skip "tmux missing"
SOCK=vsf-$$-$RANDOM
tm() { tmux -L "$SOCK" -f /dev/null "$@"; }
MOUNTS=()
cleanup_tmux() { tm kill-server 2>/dev/null || true; cleanup; }
trap cleanup_tmux EXIT

# Many folders without XML, so the protocol grows during the folder walk, and empty
# movie files read first, so it grows while the files are read too.
gen_tree "$MOVIES" 3000
dirs=()
for ((i = 0; i < 1500; i++)); do dirs+=("$MOVIES/Leer$((i / 50))/Ohne $i"); done
for ((i = 0; i < 400; i++)); do dirs+=("$MOVIES/Aaa/Kurz $i"); done
mkdir -p "${dirs[@]}"
for ((i = 0; i < 400; i++)); do printf '<movie/>\r\n' >"$MOVIES/Aaa/Kurz $i/movie.xml"; done
install_program

programs_running() {  # every process still running the run folder's program
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$RUN/vorla-sql" ] && printf '%s ' "${p#/proc/}"
  done
  return 0
}
deadline() { local end=$((SECONDS + $1)); while ! eval "$2"; do [ $SECONDS -lt $end ] || return 1; sleep 0.05; done; }
screen() { tm capture-pane -p -t vsf 2>/dev/null || true; }
counter() { screen | sed -n "s/^$1: *\\([0-9][0-9]*\\).*/\\1/p" | head -n 1; }

run_case() {  # name, how to end the run, counter that must have started
  local name=$1 how=$2 label=$3 pid dirs xml lines_dirs lines_xml
  rm -f "$RUN/Protokoll.TXT" "$T"/stty.* "$T/exit"
  rm -f "$T/pid"
  # The pane outlives the program until the checks below close it: on a busy machine
  # they may come long after its end.
  # The terminal's Ctrl+C reaches the whole foreground group: the pane's shell only notes it.
  tm new-session -d -s vsf -x 80 -y 25 \
    "trap : INT; cd '$RUN' && stty -a >'$T/stty.before' && env XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' VORLASQL_DRIVES='$VORLASQL_DRIVES' ASAN_OPTIONS='$ASAN_OPTIONS' sh -c 'echo \$\$ >$T/pid; exec ./vorla-sql'; echo \$? >'$T/exit'; stty -a >'$T/stty.after'; sleep 3600"
  deadline 60 '[ -s "$T/pid" ]' || fail "$name: the program did not start"
  pid=$(cat "$T/pid")
  # Wait until the conversion has counted something, then end it in the middle.
  deadline 120 '[ "$(counter "$label")" -gt 0 ] 2>/dev/null' || fail "$name: no conversion seen: $(screen)"
  dirs=$(counter "Leere Dir")
  xml=$(counter "Leere XML")
  case $how in
    TERM | HUP) kill -"$how" "$pid" ;;
    INT) tm send-keys -t vsf C-c ;;  # the terminal's Ctrl+C, as typed
    close) tm kill-session -t vsf ;;
  esac
  deadline 60 '! kill -0 "$pid" 2>/dev/null' || fail "$name: the program is still running"
  [ -z "$(programs_running)" ] || fail "$name: processes left behind: $(programs_running)"
  if [ "$how" != close ]; then
    deadline 60 '[ -s "$T/stty.after" ]' || fail "$name: the shell did not go on"
    [ "$(cat "$T/exit")" -ne 0 ] || fail "$name: the run ended with exit code 0"
    diff <(grep -o -- '-\?\(icanon\|echo\|isig\|icrnl\|opost\)\b' "$T/stty.before") \
         <(grep -o -- '-\?\(icanon\|echo\|isig\|icrnl\|opost\)\b' "$T/stty.after") >/dev/null ||
      fail "$name: terminal modes not restored: $(cat "$T/stty.after")"
    [ "$(tm display -p -t vsf '#{alternate_on}')" = 0 ] || fail "$name: still on the alternate screen"
    tm kill-session -t vsf
  fi
  # Every folder without XML and every empty file counted on screen before the end
  # has its line in the protocol.
  lines_dirs=$(grep -c '^Dir ohne XML: ' "$RUN/Protokoll.TXT" 2>/dev/null || true)
  lines_xml=$(grep -c '^"Leere XML":  ' "$RUN/Protokoll.TXT" 2>/dev/null || true)
  # The conversion's date and time line comes before its first counted folder.
  grep -q '^[0-9][0-9]\.[0-9][0-9]\.[0-9]\{4\} [0-9]' "$RUN/Protokoll.TXT" 2>/dev/null ||
    fail "$name: the protocol lacks the conversion's date and time line"
  [ "${lines_dirs:-0}" -ge "${dirs:-0}" ] ||
    fail "$name: the screen counted $dirs folders without XML, the protocol holds ${lines_dirs:-0}"
  [ "${lines_xml:-0}" -ge "${xml:-0}" ] ||
    fail "$name: the screen counted $xml empty XML files, the protocol holds ${lines_xml:-0}"
  # The protocol says how the run ended, whatever the program was waiting on.
  local signal=SIG${how/close/HUP}
  [ "$(tail -n 1 "$RUN/Protokoll.TXT" | tr -d '\r')" = "Programm beendet durch Signal $signal" ] ||
    fail "$name: the protocol's last line is not the signal's: $(tail -n 1 "$RUN/Protokoll.TXT")"
  echo "$name: ended with ${dirs:-0} folders without XML and ${xml:-0} empty files counted; protocol ${lines_dirs:-0} and ${lines_xml:-0}"
}

# A player reading the catalogue holds each load at its commit for 3 s: however fast the
# movies are taken, the end comes while the run is still going.
sqlite3 "$MOVIES/movies.db" 'CREATE TABLE IF NOT EXISTS MovieData (x);'
# It lets go once this script has ended.
test_pid=$$
{ echo 'BEGIN; SELECT count(*) FROM MovieData;'
  while kill -0 "$test_pid" 2>/dev/null; do sleep 0.2; done
} 2>/dev/null | sqlite3 "$MOVIES/movies.db" >/dev/null 2>&1 &

run_case "SIGTERM early in the conversion" TERM "Verzeichnisse"
run_case "SIGTERM while the movies are taken" TERM "Leere XML"
run_case "SIGHUP while the movies are taken" HUP "Leere XML"
run_case "Ctrl+C while the movies are taken" INT "Leere XML"
run_case "closed terminal" close "Leere Dir"
pass
