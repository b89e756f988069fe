#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz) and runs each for the given
# number of seconds (default 20), one after the other, starting from the committed
# seeds in fuzz/corpus/<target>/. New inputs go to a scratch corpus, never into the
# repository; a crash or a broken invariant leaves its input in build-fuzz/artifacts/
# and ends the script with exit code 1.
#   bash scripts/fuzz.sh [seconds] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
bash scripts/install-deps.sh
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_FUZZ=ON -DVORLA_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi
cmake --build build-fuzz -j2 --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/artifacts
failed=()
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t
  mkdir -p "$work"
  echo "== $t: ${seconds}s"
  if ! build-fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/"$t"- \
      "$work" fuzz/corpus/"$t" >build-fuzz/"$t".log 2>&1; then
    failed+=("$t")
    grep -E 'invariant broken|ERROR|runtime error|SUMMARY' build-fuzz/"$t".log | head -20 || true
  fi
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' build-fuzz/"$t".log || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in build-fuzz/artifacts/)"
  exit 1
fi
echo "fuzzing: no faults in ${#targets[@]} targets"
