#!/usr/bin/env bash
# Makes the release packages in dist/:
#   vorla-sql-<version>-linux-x86_64.tar.gz  folder vorla-sql/: vorla-sql, README.txt,
#                                            LIESMICH.txt, sample/
#   vorla-sql-<version>-windows-x64.zip      folder vorla-sql\: vorla-sql.exe, README.txt,
#                                            LIESMICH.txt (CR LF line ends), sample\
# README.txt and LIESMICH.txt are the user's guide from guide/, in English and German,
# each made for its system (see guide_for below).
# No settings file goes in: the program's first start makes it. Both programs are built
# fresh in Release, each in a folder of its own (build-package/, build-package-win/); the
# Linux one self-contained (SQLite, ICU's collation and the C++ run time built in), so it
# needs nothing but glibc. Installs what is missing first.
#
# For the test run: VORLA_PACKAGE_LINUX and VORLA_PACKAGE_WINDOWS take programs already
# built, VORLA_DIST writes the packages elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
version=$(sed -n 's/^project(VorlaSQL VERSION \([0-9][0-9.]*\)[ )].*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 1; }
dist=${VORLA_DIST:-$root/dist}
bash scripts/install-deps.sh python3 icu-devtools

linux=${VORLA_PACKAGE_LINUX:-}
if [ -z "$linux" ]; then
  bash scripts/sqlite-source.sh "$root/build-package/sqlite"
  cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DVORLA_TESTS=OFF -DVORLA_PORTABLE=ON \
    -DVORLA_SQLITE_DIR="$root/build-package/sqlite" >/dev/null
  cmake --build build-package -j 2 --target vorla-sql
  linux=$root/build-package/vorla-sql
fi
windows=${VORLA_PACKAGE_WINDOWS:-}
if [ -z "$windows" ]; then
  VORLA_WIN_BUILD=$root/build-package-win VORLA_WIN_PROGRAM_ONLY=1 bash scripts/windows-build.sh
  windows=$root/build-package-win/vorla-sql.exe
fi
for f in "$linux" "$windows"; do
  [ -f "$f" ] || { echo "package.sh: no program $f" >&2; exit 1; }
done

# Packed in a staging folder and moved into dist/ when whole; packages of an earlier
# run (of any version) go first, so dist/ holds this run's two only.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
lin=$stage/linux/vorla-sql win=$stage/windows/vorla-sql
mkdir -p "$lin" "$win"
install -s -m 755 "$linux" "$lin/vorla-sql"
cp -R sample "$lin/sample"
install -m 755 "$windows" "$win/vorla-sql.exe"
cp -R sample "$win/sample"
# guide_for SYSTEM FILE: the guide for Linux or Windows. Lines from {Linux} to {/Linux}
# (or {Windows} to {/Windows}) are for that system only, and so is the matching half
# of {Linux:text|Windows:text} within a line.
guide_for() {
  awk -v want="$1" '
    /^\{(Linux|Windows)\}$/ { skip = ($0 != "{" want "}"); next }
    /^\{\/(Linux|Windows)\}$/ { skip = 0; next }
    skip { next }
    { while (match($0, /\{Linux:[^|}]*\|Windows:[^}]*\}/)) {
        split(substr($0, RSTART + 7, RLENGTH - 8), half, "\\|Windows:")
        $0 = substr($0, 1, RSTART - 1) (want == "Linux" ? half[1] : half[2]) substr($0, RSTART + RLENGTH)
      }
      print }' "$2"
}
# On Windows with CR LF and a byte-order mark, so that every editor there reads the
# umlauts as UTF-8.
for g in README LIESMICH; do
  guide_for Linux "guide/$g.txt" >"$lin/$g.txt"
  { printf '\xEF\xBB\xBF'; guide_for Windows "guide/$g.txt" | sed 's/\r*$/\r/'; } >"$win/$g.txt"
done
chmod -R u+rwX,go+rX,go-w "$stage"

tarball=vorla-sql-$version-linux-x86_64.tar.gz
zipfile=vorla-sql-$version-windows-x64.zip
tar -C "$stage/linux" --sort=name --owner=0 --group=0 --numeric-owner -czf "$stage/$tarball" vorla-sql
# Python's zipfile marks UTF-8 names as such (Info-ZIP's zip does not), so Windows
# unpacks "Grüße" as it is written.
python3 - "$stage/windows" "$stage/$zipfile" <<'PY'
import os, sys, zipfile
top, target = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
    for folder, dirs, files in os.walk(top):
        dirs.sort()
        for name in [folder] + [os.path.join(folder, f) for f in sorted(files)]:
            if name != top:
                z.write(name, os.path.relpath(name, top))
PY

mkdir -p "$dist"
rm -f "$dist"/vorla-sql-*-linux-x86_64.tar.gz "$dist"/vorla-sql-*-windows-x64.zip
mv "$stage/$tarball" "$stage/$zipfile" "$dist/"
echo "packages in $dist:"
ls -l "$dist/$tarball" "$dist/$zipfile"
