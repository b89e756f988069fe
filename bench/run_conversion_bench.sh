#!/usr/bin/env bash
# Conversion benchmark: builds a Release build, writes movie trees of 10 000 and
# 100 000 movies and prints, per tree, the full read (every file read) and the unchanged
# rerun (files taken from the kept file), their peak memory, against the parallel floor
# (two threads walk the tree and read every file, bench/share_floor.cpp) plus the time
# sqlite3 needs for STMT.TXT, and the ratios with their targets.
#   bash bench/run_conversion_bench.sh [work folder]   (default: /tmp/vorla-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/vorla-bench}
build=build-release
jobs=2
# GCC 12 reports false -Wrestrict overlaps in inlined std::string code at -O2.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORLA_TESTS=OFF \
  -DCMAKE_CXX_FLAGS=-Wno-restrict >/dev/null
cmake --build "$build" -j "$jobs" --target vorla_bench_tree vorla_bench_conversion \
  vorla_share_floor >/dev/null
tree_tool="$build/bench/vorla_bench_tree"
bench="$build/bench/vorla_bench_conversion"
floor_tool="$build/bench/vorla_share_floor"

best() { awk -v a="$1" -v b="${2:-$1}" 'BEGIN { print (a < b ? a : b) }'; }
most() { awk -v a="$1" -v b="${2:-$1}" 'BEGIN { print (a > b ? a : b) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
load_before=$(uptime)
declare -A full fullcpu
for n in 10000 100000; do
  tree="$work/tree-$n"
  if [ ! -f "$tree/.complete" ]; then
    rm -rf "$tree"
    "$tree_tool" "$tree" "$n"
    touch "$tree/.complete"
    # The kept file trusts no file written within seconds of the run that kept it.
    sleep 6
  fi
  rm -f "$work/prog-$n/XMLSTAND.DAT"
  "$floor_tool" "$tree" 2 >/dev/null  # a warm cache
  # The machine may be shared: every figure is the best of three runs, cache warm.
  floor=; floorcpu=; secs=; cpu=; re=; recpu=; sql=; sqlcpu=; peak=; repeak=
  for run in 1 2 3; do
    read -r f files _ _ fc < <("$floor_tool" "$tree" 2)
    read -r c cc p rows folders xml emptyxml emptydir _ < <(VORLASQL_FULL_READ=1 "$bench" convert "$tree" "$work/prog-$n")
    read -r r rc rp _ _ _ _ _ recalled kept spared < <("$bench" convert "$tree" "$work/prog-$n")
    rm -f "$work/sqlite-$n.db"
    TIMEFORMAT='%R %U %S'
    read -r q qu qs < <({ time sqlite3 "$work/sqlite-$n.db" < "$work/prog-$n/STMT.TXT" >/dev/null; } 2>&1)
    floor=$(best "$f" "$floor"); floorcpu=$(best "$fc" "$floorcpu")
    secs=$(best "$c" "$secs"); cpu=$(best "$cc" "$cpu")
    re=$(best "$r" "$re"); recpu=$(best "$rc" "$recpu")
    sql=$(best "$q" "$sql"); sqlcpu=$(best "$(awk -v u="$qu" -v s="$qs" 'BEGIN { print u + s }')" "$sqlcpu")
    peak=$(most "$p" "$peak"); repeak=$(most "$rp" "$repeak")
  done
  full[$n]=$secs
  fullcpu[$n]=$cpu
  base=$(awk -v f="$floor" -v s="$sql" 'BEGIN { print f + s }')
  basecpu=$(awk -v f="$floorcpu" -v s="$sqlcpu" 'BEGIN { print f + s }')
  printf '%6d movies (%d files read by the floor; rows %d, folders %d, XML %d, empty XML %d, folders without XML %d)\n' \
    "$n" "$files" "$rows" "$folders" "$xml" "$emptyxml" "$emptydir"
  printf '  wall: full read %6.2f s | unchanged rerun %6.2f s | parallel floor (2 threads) %5.2f s | sqlite3 STMT.TXT %5.2f s\n' \
    "$secs" "$re" "$floor" "$sql"
  printf '  cpu:  full read %6.2f s | unchanged rerun %6.2f s | parallel floor (2 threads) %5.2f s | sqlite3 STMT.TXT %5.2f s\n' \
    "$cpu" "$recpu" "$floorcpu" "$sqlcpu"
  printf '  full read / (floor + sqlite3):       wall %s, cpu %s (target <= 1.3)\n' \
    "$(ratio "$secs" "$base")" "$(ratio "$cpu" "$basecpu")"
  printf '  unchanged rerun / (floor + sqlite3): wall %s, cpu %s (target <= 0.7); %d of %d files not read again, %d of %d folders not listed again\n' \
    "$(ratio "$re" "$base")" "$(ratio "$recpu" "$basecpu")" "$recalled" "$rows" "$spared" "$folders"
  printf '  peak memory: full read %.1f MB, rerun %.1f MB (target <= 150 at 100 000)\n' "$peak" "$repeak"
  printf '  kept file: %d bytes, %.1f bytes per movie\n' "$kept" "$(ratio "$kept" "$rows")"
done
printf 'scaling 100 000 / 10 000 (full read): wall %s, cpu %s (target <= 12)\n' \
  "$(ratio "${full[100000]}" "${full[10000]}")" "$(ratio "${fullcpu[100000]}" "${fullcpu[10000]}")"
printf 'load before: %s\nload after:  %s\n' "${load_before#*load }" "$(uptime | sed 's/.*load //')"
