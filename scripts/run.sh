#!/usr/bin/env bash
# Builds the program and runs its main job: a conversion of the bundled sample movie
# tree into an SQLite catalogue. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target vorla-sql
./build/vorla-sql
