#!/usr/bin/env bash
# Builds the program and runs its main job: a conversion of the bundled sample movie
# tree into an SQLite catalogue. Installs what is missing first.
#
# The program keeps its settings, lists and protocol beside itself, so it runs from a
# folder of its own: build/run/ gets the program, a fresh copy of the sample tree (the
# database is written into that copy, never into the repository) and a settings file
# that points at the copy with AutoStart on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVORLA_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target vorla-sql

run="$PWD/build/run"
rm -rf "$run"
mkdir -p "$run"
cp build/vorla-sql "$run/"
cp -R sample "$run/Filme"

# A first start without a terminal writes the settings file with its documentation
# header; with no target set it ends at once (exit code 1: nothing was converted).
(cd "$run" && ./vorla-sql </dev/null >/dev/null 2>&1) || true
[ -f "$run/vorla-sql.INI" ] || { echo "run.sh: no settings file was created" >&2; exit 1; }

# Drive C: is the host root, so /a/b is C:\a\b\ to the program.
quelle="C:${run//\//\\}\\Filme\\"
set_key() {  # key (as written in the file, "Table " with its blank), value
  KEY="$1" VALUE="$2" awk '
    BEGIN { k = ENVIRON["KEY"] " ="; v = ENVIRON["VALUE"] }
    index($0, k) == 1 { print ENVIRON["KEY"] " = " v "\r"; next }
    { print }' "$run/vorla-sql.INI" >"$run/vorla-sql.INI.new"
  mv "$run/vorla-sql.INI.new" "$run/vorla-sql.INI"
}
set_key "Zieldb" "katalog.db"
set_key "Table " "MovieData"
set_key "Quelle" "\"$quelle\""
set_key "AutoStart" "TRUE"

rc=0
if [ -t 0 ] && [ -t 1 ]; then
  # AutoStart converts at once; the counters and the result stay until Enter.
  (cd "$run" && ./vorla-sql) || rc=$?
else
  # No terminal: AutoStart converts, and the end of input ends the run.
  (cd "$run" && ./vorla-sql </dev/null >/dev/null) || rc=$?
fi
if [ "$rc" -ne 0 ]; then
  echo "run.sh: vorla-sql ended with exit code $rc; see $run/Protokoll.TXT" >&2
  exit "$rc"
fi

echo "Catalogue $run/Filme/katalog.db, table MovieData:"
sqlite3 -header -column "$run/Filme/katalog.db" \
  "SELECT Genre, Year, Rating, Folder FROM MovieData ORDER BY Folder;"
echo "Protocol: $run/Protokoll.TXT   Statements: $run/STMT.TXT"
