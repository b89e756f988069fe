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
declare -A conv
for n in 10000 100000; do
  tree="$work/tree-$n"
  if [ ! -f "$tree/.complete" ]; then
    rm -rf "$tree"
    "$tree_tool" "$tree" "$n"
    touch "$tree/.complete"
  fi
  # The machine may be shared: every figure is the best of three runs, cache warm.
  "$bench" floor "$tree" >/dev/null
  floor=; secs=; sql=
  for run in 1 2 3; do
    read -r f files _ < <("$bench" floor "$tree")
    read -r c p rows folders xml emptyxml emptydir < <("$bench" convert "$tree" "$work/prog-$n")
    rm -f "$work/sqlite-$n.db"
    t0=$(now)
    sqlite3 "$work/sqlite-$n.db" < "$work/prog-$n/STMT.TXT"
    q=$(awk -v a="$(now)" -v b="$t0" 'BEGIN { print a - b }')
    floor=$(awk -v a="$f" -v b="${floor:-$f}" 'BEGIN { print (a < b ? a : b) }')
    secs=$(awk -v a="$c" -v b="${secs:-$c}" 'BEGIN { print (a < b ? a : b) }')
    sql=$(awk -v a="$q" -v b="${sql:-$q}" 'BEGIN { print (a < b ? a : b) }')
    peak=$p
  done
  conv[$n]=$secs
  printf '%6d movies: conversion %6.2f s, peak %6.1f MB | floor %5.2f s (%d files) | sqlite3 STMT.TXT %5.2f s\n' \
    "$n" "$secs" "$peak" "$floor" "$files" "$sql"
  printf '               rows %d, folders %d, XML %d, empty XML %d, folders without XML %d\n' \
    "$rows" "$folders" "$xml" "$emptyxml" "$emptydir"
  ratio=$(awk -v c="$secs" -v f="$floor" -v s="$sql" 'BEGIN { print c / (f + s) }')
  printf '               conversion / (floor + sqlite3) = %.2f (target <= 1.5)\n' "$ratio"
  if [ "$n" = 100000 ]; then
    printf '               peak memory %.1f MB (target < 150)\n' "$peak"
  fi
done
printf 'scaling: 100 000 / 10 000 = %.1f (target <= 12)\n' "$(awk -v a="${conv[100000]}" -v b="${conv[10000]}" 'BEGIN { print a / b }')"
