#!/usr/bin/env bash
# The release packages as a user gets them: scripts/package.sh makes them all (over an
# old dist/ folder), the x86-64 Linux and the Windows one are unpacked into a fresh folder
# and run there - Linux natively, Windows under Wine: first start (the settings file is
# made), then an unattended conversion of the packed sample tree into a database. Every
# Linux program (x86-64, arm64, armhf) needs nothing but glibc 2.34;
# tests/package/distro_test.sh then runs each tar.gz on minimal Debian 12 and 13 of its
# architecture and compares its output with the development build's (VORLA_DEV_PROGRAM,
# default build-asan/vorla-sql).
# VORLA_PACKAGE_LINUX (_ARM64, _ARMHF) / VORLA_PACKAGE_WINDOWS pass programs already
# built to package.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
T=$(mktemp -d /tmp/vpkXXXXXX)
trap 'WINEPREFIX=$T/prefix wineserver -k 2>/dev/null || true; rm -rf "$T"' EXIT
source tests/windows/wine_lib.sh   # set_key, program_path
SNAME=package

fail() { echo "FAIL [package]: $*" >&2; exit 1; }

version=$(sed -n 's/^project(VorlaSQL VERSION \([0-9][0-9.]*\)[ )].*/\1/p' CMakeLists.txt)
archs=(arm64 armhf x86_64)
tarballs=()
for a in "${archs[@]}"; do tarballs+=("$T/dist/vorla-sql-$version-linux-$a.tar.gz"); done
tarball=$T/dist/vorla-sql-$version-linux-x86_64.tar.gz
zipfile=$T/dist/vorla-sql-$version-windows-x64.zip

# An old dist/: packages of another version and a broken one of this version.
mkdir -p "$T/dist"
echo old >"$T/dist/vorla-sql-0.1-linux-x86_64.tar.gz"
echo old >"$T/dist/vorla-sql-0.1-linux-armhf.tar.gz"
echo stale >"$zipfile"
VORLA_DIST=$T/dist bash scripts/package.sh >"$T/package.log" 2>&1 || { cat "$T/package.log" >&2; fail "package.sh failed"; }
[ "$(ls "$T/dist")" = "$(printf '%s\n' "${tarballs[@]##*/}" "${zipfile##*/}")" ] || fail "dist holds: $(ls "$T/dist")"

# What is in them: the program, the user's guide in English and German, the whole sample
# tree, no settings file.
(cd "$ROOT" && find sample | sort) >"$T/sample.list"
for a in "${archs[@]}"; do
  tar -tzf "$T/dist/vorla-sql-$version-linux-$a.tar.gz" | sort >"$T/$a.list"
  for f in vorla-sql/vorla-sql vorla-sql/README.txt vorla-sql/LIESMICH.txt; do
    grep -qx "$f" "$T/$a.list" || fail "no $f in the $a tarball"
  done
done
unzip -Z1 "$zipfile" | sort >"$T/zip.list"
for f in vorla-sql/vorla-sql.exe vorla-sql/README.txt vorla-sql/LIESMICH.txt; do
  grep -qx "$f" "$T/zip.list" || fail "no $f in the zip"
done
for l in "${archs[@]}" zip; do
  diff <(sed -n 's|^vorla-sql/\(sample\)|\1|p' "$T/$l.list" | sed 's|/$||' | sort) "$T/sample.list" >&2 ||
    fail "the $l package's sample tree differs from sample/"
  ! grep -qi '\.ini$' "$T/$l.list" || fail "a settings file in the $l package"
done

# check_guide SYSTEM FILE: a user's guide for that system: its topics, nothing for
# developers, nothing of the other system, no marker of the guide's source left.
check_guide() {
  local system=$1 file=$2 own other topic
  case $system in
    Linux) own=crontab other='vorla-sql\.exe|<NUL|cmd\.exe' ;;
    Windows) own=cmd.exe other='/dev/null|VORLASQL_DRIVES|\./vorla-sql|crontab' ;;
  esac
  for topic in Zieldb AutoStart "$own" VORLASQL_SHARE_TIMEOUT XMLSTAND.DAT VORLASQL_FULL_READ '    64  '; do
    grep -qF -- "$topic" "$file" || fail "the $system ${file##*/} does not tell of $topic"
  done
  ! grep -nE "scripts/|cmake|ctest|apt-get|\.sh\b|build-|$other|\{/?(Linux|Windows)" "$file" >&2 ||
    fail "the $system ${file##*/} holds the lines above"
}
for g in README LIESMICH; do
  tar -xzOf "$tarball" "vorla-sql/$g.txt" >"$T/$g.linux"
  check_guide Linux "$T/$g.linux"
  ! grep -q $'\r' "$T/$g.linux" || fail "the Linux $g.txt has CR line ends"
done
grep -q '^(Deutsch: LIESMICH.txt)$' "$T/README.linux" && grep -q '^(English: README.txt)$' "$T/LIESMICH.linux" ||
  fail "README.txt is not the English guide or LIESMICH.txt not the German one"
# Each Linux program is built for its architecture and needs nothing but glibc (its
# dynamic loader, libc, libm), no symbol newer than glibc 2.34.
declare -A machine=([x86_64]="Advanced Micro Devices X86-64" [arm64]=AArch64 [armhf]=ARM)
declare -A loader=([x86_64]=ld-linux-x86-64.so.2 [arm64]=ld-linux-aarch64.so.1 [armhf]=ld-linux-armhf.so.3)
for a in "${archs[@]}"; do
  prog=$T/$a/vorla-sql/vorla-sql
  mkdir -p "$T/$a" && tar -C "$T/$a" -xzf "$T/dist/vorla-sql-$version-linux-$a.tar.gz" vorla-sql/vorla-sql
  [ "$(readelf -h "$prog" | sed -n 's/^ *Machine: *//p')" = "${machine[$a]}" ] ||
    fail "the $a program is for $(readelf -h "$prog" | sed -n 's/^ *Machine: *//p')"
  needed=$(readelf -d "$prog" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
  [ "$needed" = "${loader[$a]} libc.so.6 libm.so.6 " ] || fail "the $a program needs $needed"
  newest=$(readelf -W --dyn-syms "$prog" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -1)
  [ "$(printf '%s\n' "$newest" GLIBC_2.34 | sort -V | tail -1)" = GLIBC_2.34 ] ||
    fail "the $a program needs $newest"
done

# Linux: unpacked and run where it lies.
mkdir -p "$T/lin" "$T/xdg" && chmod 700 "$T/xdg"
tar -C "$T/lin" -xzf "$tarball"
LIN=$T/lin/vorla-sql
[ -x "$LIN/vorla-sql" ] || fail "the Linux program is not executable"
[ "$("$LIN/vorla-sql" --version | head -1)" = "Vorla-SQL $version" ] || fail "--version: $("$LIN/vorla-sql" --version)"
linux_run() {
  local rc=0
  (cd "$LIN" && XDG_RUNTIME_DIR=$T/xdg ./vorla-sql </dev/null >/dev/null 2>"$T/lin.err") || rc=$?
  echo "$rc"
}
# first_start_and_convert SYSTEM FOLDER QUELLE RUN: the first start makes the settings
# file; set to the packed sample tree with AutoStart, the next run converts it.
first_start_and_convert() {
  local system=$1 dir=$2 quelle=$3 run=$4 rc
  rc=$($run)
  [ "$rc" = 1 ] || fail "$system first start: exit code $rc, not 1 (nothing converted)"
  INI=$dir/vorla-sql.INI
  [ -f "$INI" ] || fail "$system first start made no settings file"
  set_key Zieldb katalog.db
  set_key "Table " MovieData
  set_key Quelle "\"$quelle\\sample\\\""
  set_key AutoStart TRUE
  rc=$($run)
  [ "$rc" = 0 ] || fail "$system conversion: exit code $rc"
  rows=$(sqlite3 "$dir/sample/katalog.db" 'SELECT count(*) FROM MovieData;')
  [ "$rows" = 31 ] || fail "$system conversion: $rows rows, not 31"
}
first_start_and_convert Linux "$LIN" "C:${LIN//\//\\}" linux_run
echo "PASS: the Linux package unpacks, starts and converts its sample tree ($rows rows)"
bash tests/package/distro_test.sh "${VORLA_DEV_PROGRAM:-$ROOT/build-asan/vorla-sql}" "$tarball" \
  "$T/dist/vorla-sql-$version-linux-arm64.tar.gz" "$T/dist/vorla-sql-$version-linux-armhf.tar.gz"

# Windows: unzipped and run under Wine with a prefix of its own.
mkdir -p "$T/win"
LC_ALL=C.UTF-8 unzip -q "$zipfile" -d "$T/win"
WINDIR=$T/win/vorla-sql
[ -f "$WINDIR/sample/Heimatfilm/Grüße aus dem Tal (1956)/movie.xml" ] || fail "umlaut names lost in the zip"
for g in README LIESMICH; do
  f=$WINDIR/$g.txt
  [ "$(grep -c $'\r$' "$f")" = "$(wc -l <"$f")" ] || fail "$g.txt has lines without CR LF"
  [ "$(head -c 3 "$f")" = $'\xEF\xBB\xBF' ] || fail "$g.txt has no UTF-8 byte-order mark"
  check_guide Windows "$f"
done
export WINEPREFIX=$T/prefix
wineboot -i >/dev/null 2>&1
wine_run() {
  local rc=0
  (cd "$WINDIR" && timeout 120 wine vorla-sql.exe </dev/null >/dev/null 2>&1) || rc=$?
  echo "$rc"
}
first_start_and_convert Windows "$WINDIR" "$(program_path "$WINDIR")" wine_run
echo "PASS: the Windows package unpacks, starts and converts its sample tree under Wine ($rows rows)"
