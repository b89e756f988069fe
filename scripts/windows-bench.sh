#!/usr/bin/env bash
# Times the Windows program under Wine converting a generated tree of 10 000 movies
# (bench/make_movie_tree.cpp), once with the screen shown in an 80x25 tmux console and
# once with standard output redirected (nothing presented), then redirected with one
# worker, and the unchanged rerun that takes every file from XMLSTAND.DAT. Prints the
# figures and Wine's own start-up time for comparison. Needs scripts/windows-build.sh first.
#   bash scripts/windows-bench.sh [movies] [work folder]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
WIN=$ROOT/build-win
movies=${1:-10000}
work=${2:-/tmp/vwb}
[ -f "$WIN/vorla-sql.exe" ] || { echo "build first: bash scripts/windows-build.sh" >&2; exit 1; }

cmake -S . -B build-win-linux -DCMAKE_BUILD_TYPE=Release -DVORLA_TESTS=OFF >/dev/null
cmake --build build-win-linux -j 2 --target vorla_bench_tree >/dev/null
tree=$work/tree-$movies
if [ ! -f "$tree/.complete" ]; then
  rm -rf "$tree"
  build-win-linux/bench/vorla_bench_tree "$tree" "$movies" >/dev/null
  touch "$tree/.complete"
  sleep 6  # the kept file trusts no file written within seconds of the run that kept it
fi

T=$(mktemp -d /tmp/vwbXXXXXX)
source tests/windows/wine_lib.sh
trap 'end_scenario; rm -rf "$T"' EXIT
BASE_PREFIX=$T/prefix
WINEPREFIX=$BASE_PREFIX wineboot -i >/dev/null 2>&1
WINEPREFIX=$BASE_PREFIX wineserver -w

# A run folder whose settings convert the tree at once (AutoStart).
prepare() {
  scenario "$1"
  make_settings
  set_key Zieldb katalog.db
  set_key "Table " MovieData
  set_key Quelle "\"$(program_path "$tree")\\\""
  set_key AutoStart TRUE
  rm -f "$tree/katalog.db"
  # Warm: wineserver up, the tree in the page cache.
  (cd "$RUN" && wine cmd /c exit >/dev/null 2>&1) || true
  find "$tree" -name '*.xml' -exec cat {} + >/dev/null
}

prepare startup
t0=$(date +%s.%N)
(cd "$RUN" && wine cmd /c exit >/dev/null 2>&1) || true
startup=$(echo "$(date +%s.%N) - $t0" | bc)

prepare redirected
t0=$(date +%s.%N)
(cd "$RUN" && wine vorla-sql.exe </dev/null >/dev/null 2>&1) || true
redirected=$(echo "$(date +%s.%N) - $t0" | bc)
grep -aq "fehlerfrei erzeugt" "$RUN/Protokoll.TXT" || { echo "redirected run failed" >&2; exit 1; }

# Full reads, each in a run folder of its own: no kept file yet.
prepare one-worker
t0=$(date +%s.%N)
(cd "$RUN" && VORLASQL_THREADS=1 wine vorla-sql.exe </dev/null >/dev/null 2>&1) || true
oneworker=$(echo "$(date +%s.%N) - $t0" | bc)
grep -aq "fehlerfrei erzeugt" "$RUN/Protokoll.TXT" || { echo "one-worker run failed" >&2; exit 1; }
rm -f "$tree/katalog.db"
# The same run folder again: every file comes from XMLSTAND.DAT.
t0=$(date +%s.%N)
(cd "$RUN" && wine vorla-sql.exe </dev/null >/dev/null 2>&1) || true
rerun=$(echo "$(date +%s.%N) - $t0" | bc)
grep -aq "fehlerfrei erzeugt" "$RUN/Protokoll.TXT" || { echo "rerun failed" >&2; exit 1; }

prepare shown
t0=$(date +%s.%N)
start
DEADLINE=$((SECONDS + 600))
poll "screen | grep -qF 'Fehlerfrei :)'" 600 || fail "no Fehlerfrei :)"
shown=$(echo "$(date +%s.%N) - $t0" | bc)
key Enter

printf 'Windows program under Wine, %d movies:\n' "$movies"
printf '  screen shown (tmux 80x25):   %6.2f s\n' "$shown"
printf '  standard output redirected:  %6.2f s (full read, default workers)\n' "$redirected"
printf '  the same, one worker:        %6.2f s\n' "$oneworker"
printf '  unchanged rerun:             %6.2f s\n' "$rerun"
printf '  (a Wine program start alone: %6.2f s)\n' "$startup"
printf '  load: %s\n' "$(uptime | sed 's/.*load //')"
