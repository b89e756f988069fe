#!/usr/bin/env bash
# sqlite-source.sh FOLDER: makes FOLDER/sqlite3.c and sqlite3.h, SQLite's one-file source,
# generated from Debian's own source package (the release the system's libsqlite3 has, with
# Debian's patches); never committed. A copy already made in build-win/sqlite/ is taken
# as it is. Adds Debian's source lists to apt when there are none.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
sqlite_dir=$1
[ -f "$sqlite_dir/sqlite3.c" ] && exit 0
bash scripts/install-deps.sh dpkg-dev tcl
if [ -f "$root/build-win/sqlite/sqlite3.c" ] && [ "$sqlite_dir" != "$root/build-win/sqlite" ]; then
  mkdir -p "$sqlite_dir" && cp "$root/build-win/sqlite/sqlite3.c" "$root/build-win/sqlite/sqlite3.h" "$sqlite_dir/"
  exit 0
fi
src_list=/etc/apt/sources.list.d/debian-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ /etc/apt/sources.list; then
  sed -n 's/^Types: deb$/Types: deb-src/p;/^Types:/!p' \
    /etc/apt/sources.list.d/debian.sources > "$src_list"
  apt-get update -qq
fi
work=$sqlite_dir-src
rm -rf "$work" && mkdir -p "$work" "$sqlite_dir"
(cd "$work" && apt-get source -qq sqlite3 >/dev/null 2>&1 \
  || { apt-get update -qq && apt-get source -qq sqlite3 >/dev/null; })
src=$(find "$work" -maxdepth 1 -type d -name 'sqlite3-*' | head -1)
mkdir -p "$work/bld"
(cd "$work/bld" && "$src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
cp "$work/bld/sqlite3.c" "$work/bld/sqlite3.h" "$sqlite_dir/"
rm -rf "$work"
