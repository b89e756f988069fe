#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64 into build-win/ (build-win/vorla-sql.exe)
# together with its unit tests. Installs what is missing first. SQLite's one-file source is
# generated from Debian's own source package into the build tree (never committed) and
# compiled once; GoogleTest is built from the sources Debian ships in /usr/src/googletest.
# VORLA_WIN_BUILD: another build folder; VORLA_WIN_PROGRAM_ONLY=1: the program alone,
# without the tests (release packages).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${VORLA_WIN_BUILD:-$root/build-win}
program_only=${VORLA_WIN_PROGRAM_ONLY:-}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

bash scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64

mkdir -p "$out"

# ---- SQLite amalgamation from Debian's source package
sqlite_dir=$out/sqlite
bash scripts/sqlite-source.sh "$sqlite_dir"

if [ -n "$program_only" ]; then
  cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-posix.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVORLA_SQLITE_DIR="$sqlite_dir" -DVORLA_TESTS=OFF >/dev/null
  cmake --build "$out" -j "$jobs" --target vorla-sql
  echo "built $out/vorla-sql.exe"
  exit
fi

# ---- GoogleTest for MinGW
gtest_prefix=$out/googletest
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$out/googletest-build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-posix.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$out/googletest-build" -j "$jobs" >/dev/null
  cmake --install "$out/googletest-build" >/dev/null
  rm -rf "$out/googletest-build"
fi

# ---- the program and its unit tests
# Test discovery runs the test programs under Wine while building: give it a prefix of
# its own inside the build tree.
export WINEPREFIX=$out/wine-build WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-posix.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVORLA_SQLITE_DIR="$sqlite_dir" \
  -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$out" -j "$jobs" "$@"
  exit
fi
cmake --build "$out" -j "$jobs" --target vorla-sql win32_backend_tests vorla-keylog
# The subsystems' unit tests that build for Windows; some use POSIX calls in their
# fixtures and are left out (listed).
: >"$out/unit-tests.txt"
for t in base settings console chooser conversion driver; do
  if cmake --build "$out" -j "$jobs" --target "${t}_tests" >"$out/${t}_tests.log" 2>&1; then
    echo "tests/${t}_tests.exe" >>"$out/unit-tests.txt"
  else
    echo "not built for Windows: ${t}_tests (see build-win/${t}_tests.log)"
  fi
done
echo "tests/windows/win32_backend_tests.exe" >>"$out/unit-tests.txt"
echo "built $out/vorla-sql.exe"
