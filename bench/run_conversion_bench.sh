#!/usr/bin/env bash
# Conversion benchmark: builds a Release build, writes movie trees of 10 000 and
# 100 000 movies and prints the conversion's time and peak memory against the floor
# (a plain walk reading every XML file) plus the time sqlite3 needs for STMT.TXT.
#   bash bench/run_conversion_bench.sh [work folder]   (default: /tmp/vorla-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/vorla-bench}
build=build-release
jobs=2
# GCC 12 reports false -Wrestrict overlaps in inlined std::string code at -O2.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORLA_TESTS=OFF \
  -DCMAKE_CXX_FLAGS=-Wno-restrict >/dev/null
cmake --build "$build" -j "$jobs" --target vorla_bench_tree vorla_bench_conversion >/dev/null
tree_tool="$build/bench/vorla_bench_tree"
bench="$build/bench/vorla_bench_conversion"

now() { date +%s.%N; }
declare -A conv convcpu
for n in 10000 100000; do
  tree="$work/tree-$n"
  if [ ! -f "$tree/.complete" ]; then
    rm -rf "$tree"
    "$tree_tool" "$tree" "$n"
    touch "$tree/.complete"
  fi
  # The machine may be shared: every figure is the best of three runs, cache warm.
  "$bench" floor "$tree" >/dev/null
  best() { awk -v a="$1" -v b="${2:-$1}" 'BEGIN { print (a < b ? a : b) }'; }
  floor=; secs=; sql=; floorcpu=; cpu=; sqlcpu=
  for run in 1 2 3; do
    read -r f fc files _ < <("$bench" floor "$tree")
    read -r c cc p rows folders xml emptyxml emptydir < <("$bench" convert "$tree" "$work/prog-$n")
    rm -f "$work/sqlite-$n.db"
    TIMEFORMAT='%R %U %S'
    read -r q qu qs < <({ time sqlite3 "$work/sqlite-$n.db" < "$work/prog-$n/STMT.TXT" >/dev/null; } 2>&1)
    floor=$(best "$f" "$floor"); floorcpu=$(best "$fc" "$floorcpu")
    secs=$(best "$c" "$secs"); cpu=$(best "$cc" "$cpu")
    sql=$(best "$q" "$sql"); sqlcpu=$(best "$(awk -v u="$qu" -v s="$qs" 'BEGIN { print u + s }')" "$sqlcpu")
    peak=$p
  done
  conv[$n]=$secs
  convcpu[$n]=$cpu
  printf '%6d movies  wall: conversion %6.2f s | floor %5.2f s | sqlite3 STMT.TXT %5.2f s | ratio %.2f (target <= 1.0)\n' \
    "$n" "$secs" "$floor" "$sql" "$(awk -v c="$secs" -v f="$floor" -v s="$sql" 'BEGIN { print c / (f + s) }')"
  printf '               cpu:  conversion %6.2f s | floor %5.2f s | sqlite3 STMT.TXT %5.2f s | ratio %.2f\n' \
    "$cpu" "$floorcpu" "$sqlcpu" "$(awk -v c="$cpu" -v f="$floorcpu" -v s="$sqlcpu" 'BEGIN { print c / (f + s) }')"
  printf '               peak memory %.1f MB (target < 150 at 100 000); %d files read by the floor\n' "$peak" "$files"
  printf '               rows %d, folders %d, XML %d, empty XML %d, folders without XML %d\n' \
    "$rows" "$folders" "$xml" "$emptyxml" "$emptydir"
done
printf 'scaling 100 000 / 10 000: wall %.1f, cpu %.1f (target <= 12)\n' \
  "$(awk -v a="${conv[100000]}" -v b="${conv[10000]}" 'BEGIN { print a / b }')" \
  "$(awk -v a="${convcpu[100000]}" -v b="${convcpu[10000]}" 'BEGIN { print a / b }')"
