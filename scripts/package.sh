#!/usr/bin/env bash
# Makes the release packages in dist/:
#   vorla-sql-<version>-linux-x86_64.tar.gz  folder vorla-sql/: vorla-sql, README.txt,
#                                            LIESMICH.txt, sample/
#   vorla-sql-<version>-linux-arm64.tar.gz   the same for 64-bit ARM (aarch64)
#   vorla-sql-<version>-linux-armhf.tar.gz   the same for 32-bit ARM (ARMv7, hard float)
#   vorla-sql-<version>-windows-x64.zip      folder vorla-sql\: vorla-sql.exe, README.txt,
#                                            LIESMICH.txt (CR LF line ends), sample\
# README.txt and LIESMICH.txt are the user's guide from guide/, in English and German,
# each made for its system (see guide_for below).
# No settings file goes in: the program's first start makes it. Every program is built
# fresh in Release, each in a folder of its own (build-package/, build-package-arm64/,
# build-package-armhf/, build-package-win/); the Linux ones self-contained (SQLite, ICU's
# collation and the C++ run time built in), so they need nothing but glibc. The ARM ones
# are cross-built with Debian's cross compilers against Debian's libraries of their
# architecture. Installs what is missing first.
#
# For the test run: VORLA_PACKAGE_LINUX (x86-64), VORLA_PACKAGE_LINUX_ARM64,
# VORLA_PACKAGE_LINUX_ARMHF and VORLA_PACKAGE_WINDOWS take programs already built,
# VORLA_DIST writes the packages elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
version=$(sed -n 's/^project(VorlaSQL VERSION \([0-9][0-9.]*\)[ )].*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 1; }
dist=${VORLA_DIST:-$root/dist}
bash scripts/install-deps.sh python3 icu-devtools

# The Linux packages' architectures, each with its cross compilers' prefix (none: this
# machine's own) and the program to pack, when one is passed in.
linux_archs=(x86_64 arm64 armhf)
declare -A triplet=([x86_64]="" [arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf)
declare -A program=([x86_64]=${VORLA_PACKAGE_LINUX:-} [arm64]=${VORLA_PACKAGE_LINUX_ARM64:-}
                    [armhf]=${VORLA_PACKAGE_LINUX_ARMHF:-})
# linux_build ARCH: the self-contained program for ARCH, in build-package/ (x86-64) or
# build-package-ARCH/; an ARM one with Debian's cross compiler and ICU's static libraries
# of that architecture from Debian (multiarch). One SQLite source serves them all.
linux_build() {
  local arch=$1 out=$root/build-package cross=()
  if [ -n "${triplet[$arch]}" ]; then
    out=$root/build-package-$arch
    cross=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-$arch.cmake")
    bash scripts/install-deps.sh "g++-${triplet[$arch]}" "libicu-dev:$arch"
  fi
  bash scripts/sqlite-source.sh "$root/build-package/sqlite"
  cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DVORLA_TESTS=OFF -DVORLA_PORTABLE=ON \
    -DVORLA_SQLITE_DIR="$root/build-package/sqlite" "${cross[@]}" >/dev/null
  cmake --build "$out" -j 2 --target vorla-sql
  program[$arch]=$out/vorla-sql
}
for arch in "${linux_archs[@]}"; do
  [ -n "${program[$arch]}" ] || linux_build "$arch"
done
windows=${VORLA_PACKAGE_WINDOWS:-}
if [ -z "$windows" ]; then
  VORLA_WIN_BUILD=$root/build-package-win VORLA_WIN_PROGRAM_ONLY=1 bash scripts/windows-build.sh
  windows=$root/build-package-win/vorla-sql.exe
fi
for f in "${program[@]}" "$windows"; do
  [ -f "$f" ] || { echo "package.sh: no program $f" >&2; exit 1; }
done

# Packed in a staging folder and moved into dist/ when whole; packages of an earlier
# run (of any version) go first, so dist/ holds this run's only.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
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
# linux_stage ARCH: the Linux package's folder, stage/linux-ARCH/vorla-sql/.
linux_stage() {
  local arch=$1 lin=$stage/linux-$1/vorla-sql g
  mkdir -p "$lin"
  install -s --strip-program="${triplet[$arch]:+${triplet[$arch]}-}strip" -m 755 \
    "${program[$arch]}" "$lin/vorla-sql"
  for g in README LIESMICH; do guide_for Linux "guide/$g.txt" >"$lin/$g.txt"; done
  # The files' times go into the Timestamp column: every package keeps the checkout's.
  cp -R --preserve=timestamps sample "$lin/sample"
}
for arch in "${linux_archs[@]}"; do linux_stage "$arch"; done
win=$stage/windows/vorla-sql
mkdir -p "$win"
install -m 755 "$windows" "$win/vorla-sql.exe"
cp -R --preserve=timestamps sample "$win/sample"
# On Windows with CR LF and a byte-order mark, so that every editor there reads the
# umlauts as UTF-8.
for g in README LIESMICH; do
  { printf '\xEF\xBB\xBF'; guide_for Windows "guide/$g.txt" | sed 's/\r*$/\r/'; } >"$win/$g.txt"
done
chmod -R u+rwX,go+rX,go-w "$stage"

tarballs=()
for arch in "${linux_archs[@]}"; do
  tarball=vorla-sql-$version-linux-$arch.tar.gz
  tar -C "$stage/linux-$arch" --sort=name --owner=0 --group=0 --numeric-owner -czf "$stage/$tarball" vorla-sql
  tarballs+=("$tarball")
done
zipfile=vorla-sql-$version-windows-x64.zip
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
for arch in "${linux_archs[@]}"; do rm -f "$dist"/vorla-sql-*-linux-"$arch".tar.gz; done
rm -f "$dist"/vorla-sql-*-windows-x64.zip
(cd "$stage" && mv "${tarballs[@]}" "$zipfile" "$dist/")
echo "packages in $dist:"
(cd "$dist" && ls -l "${tarballs[@]}" "$zipfile")
