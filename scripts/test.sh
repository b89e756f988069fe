#!/usr/bin/env bash
# Runs every test: unit and end-to-end tests under AddressSanitizer and
# UndefinedBehaviorSanitizer. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
# The program the Linux package ships, built as scripts/package.sh builds it (SQLite
# compiled in, static C++ run time): the end-to-end and fault scenarios run against it
# as well as against the development build.
bash scripts/install-deps.sh python3 icu-devtools
bash scripts/sqlite-source.sh "$PWD/build-package/sqlite"
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DVORLA_TESTS=OFF -DVORLA_PORTABLE=ON \
  -DVORLA_SQLITE_DIR="$PWD/build-package/sqlite" >/dev/null
cmake --build build-package -j "$jobs" --target vorla-sql
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVORLA_SANITIZE=ON \
  -DVORLA_SHIPPED_PROGRAM="$PWD/build-package/vorla-sql" >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600
# The conversion's worker threads under ThreadSanitizer, in a build tree of their own,
# the conversion tests only; the wide tree's hundred thousand folders add nothing here.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVORLA_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target conversion_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  build-tsan/tests/conversion_tests --gtest_filter='-*WideAndDeepTrees' --gtest_brief=1
bash scripts/fuzz.sh 20
VORLA_LINUX_PROGRAM=$PWD/build-asan/vorla-sql bash scripts/windows-test.sh
# The release packages, made from this run's Windows program and the self-contained Linux
# programs (built in build-package/, build-package-arm64/, build-package-armhf/), unpacked
# and run; the Linux ones on minimal Debian 12 and 13 of their architecture (kept in
# build-distro/; ARM through qemu-user), their output compared with this run's.
VORLA_PACKAGE_LINUX=$PWD/build-package/vorla-sql VORLA_PACKAGE_WINDOWS=$PWD/build-win/vorla-sql.exe \
  VORLA_DEV_PROGRAM=$PWD/build-asan/vorla-sql \
  bash tests/package/package_test.sh
