#!/usr/bin/env bash
# The Linux packages on the systems people have: minimal Debian 12 (bookworm) and Debian 13
# (trixie) of each package's architecture, made with debootstrap --variant=minbase, with no
# package added; ARM systems run through qemu-user (binfmt_misc, so that every program in
# the chroot runs as on an ARM machine). Each tar.gz is unpacked inside each system of its
# architecture with the system's own tar and run in a chroot as the README's quick start
# says: the first start (settings file made, "Zieldb fehlt", exit code 1), the keys
# set, an unattended conversion of the packed sample (31 rows, read with the host's
# sqlite3) and of a tree with umlauts, accents and case twins, under locales the system
# does not have; STMT.TXT and the table must be byte for byte what the development build
# writes on this machine (x86-64). Last --version, the same as the development build's.
#
#   distro_test.sh DEVELOPMENT_PROGRAM TARBALL...
#
# A tarball's architecture is in its name: linux-x86_64, linux-arm64 or linux-armhf.
# Needs root (debootstrap, chroot, mount). The systems are made once, in parallel, and
# kept in VORLA_DISTRO_CACHE (default build-distro/ in the source tree: bookworm/,
# bookworm-arm64/, ...); delete a folder there to make it afresh. The mounts below that
# folder are undone on every exit.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
dev=$(realpath "$1")
shift
tarballs=()
for t in "$@"; do tarballs+=("$(realpath "$t")"); done
cache=${VORLA_DISTRO_CACHE:-$ROOT/build-distro}
mirror=${VORLA_DEBIAN_MIRROR:-http://deb.debian.org/debian}
suites=(bookworm trixie)
source tests/tmux_lib.sh   # set_key, program_path
HOST_DRIVE=C

fail() { echo "FAIL [distro${SYSTEM:+ $SYSTEM}]: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "needs root for debootstrap, chroot and mount"
[ ${#tarballs[@]} -gt 0 ] || fail "no tarball"
bash scripts/install-deps.sh debootstrap

# A tarball's architecture: Debian's name for it, the system folders' suffix, its dynamic
# loader and the qemu-user binfmt entry that runs it on another machine.
arch_of() {
  case $1 in
    *-linux-x86_64.tar.gz) echo amd64 ;;
    *-linux-arm64.tar.gz) echo arm64 ;;
    *-linux-armhf.tar.gz) echo armhf ;;
    *) fail "no architecture in the name $1" ;;
  esac
}
declare -A suffix=([amd64]="" [arm64]=-arm64 [armhf]=-armhf)
declare -A loader=([amd64]=ld-linux-x86-64.so.2 [arm64]=ld-linux-aarch64.so.1
                   [armhf]=ld-linux-armhf.so.3)
declare -A qemu=([arm64]=qemu-aarch64 [armhf]=qemu-arm)
archs=()
for t in "${tarballs[@]}"; do
  a=$(arch_of "$t")
  [[ " ${archs[*]} " == *" $a "* ]] || archs+=("$a")
done
# Another architecture's programs start through qemu-user-static, registered with the
# kernel with its interpreter held open (flag F), so that it serves inside the chroots.
for a in "${archs[@]}"; do
  [ "$a" != "$(dpkg --print-architecture)" ] || continue
  bash scripts/install-deps.sh qemu-user-static binfmt-support
  mountpoint -q /proc/sys/fs/binfmt_misc || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  if [ ! -e "/proc/sys/fs/binfmt_misc/${qemu[$a]}" ]; then
    update-binfmts --import "${qemu[$a]}"
    [ -e "/proc/sys/fs/binfmt_misc/${qemu[$a]}" ] || update-binfmts --enable "${qemu[$a]}"
  fi
  grep -q '^flags: .*F' "/proc/sys/fs/binfmt_misc/${qemu[$a]}" ||
    fail "${qemu[$a]} is not registered with binfmt_misc for chroots (flag F)"
done
mkdir -p "$cache"
cache=$(realpath "$cache")

# Every mount below the cache: the chroot's /proc and /dev, and what an interrupted
# debootstrap left behind. Deepest first.
unmount_below() {
  local m
  for m in $(awk -v c="$1/" 'index($2, c) == 1 { print $2 }' /proc/mounts | sort -r); do
    umount "$m" 2>/dev/null || umount -l "$m" || true
  done
}
unmount_all() { unmount_below "$cache"; }
T=$(mktemp -d /tmp/vdistXXXXXX)
cleanup() {
  local f
  # A debootstrap still running is stopped before its mounts are undone.
  for f in "$T"/*.pid; do
    [ -f "$f" ] || continue
    kill "$(cat "$f")" 2>/dev/null || true
    wait "$(cat "$f")" 2>/dev/null || true
  done
  unmount_all
  rm -rf "$T"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# remove_root DIR: a system folder goes only when nothing is mounted inside it; the
# mounts of the systems still being made stay.
remove_root() {
  [ -e "$1" ] || return 0
  unmount_below "$1"
  ! grep -q " $1/" /proc/mounts || fail "still mounted below $1"
  rm -rf "$1"
}

# ---- the systems, made once
# make_root SUITE ARCH: the folder is SUITE with the architecture's suffix. A download
# that failed (the mirror's answer lost, with six systems fetched at once) is tried once more.
make_root() {
  local suite=$1 arch=$2 name=$1${suffix[$2]} start=$SECONDS pid rc try
  local dir=$cache/$name
  for try in 1 2; do
    remove_root "$dir.new"
    rc=0
    timeout 1800 debootstrap --variant=minbase --arch="$arch" "$suite" "$dir.new" "$mirror" \
      >"$cache/$name.log" 2>&1 &
    pid=$!
    echo "$pid" >"$T/$name.pid"
    wait "$pid" || rc=$?
    rm -f "$T/$name.pid"
    [ "$rc" != 0 ] && grep -q "^E: Couldn't download" "$cache/$name.log" || break
    echo "$name: a download failed, debootstrap again"
  done
  if [ "$rc" != 0 ]; then
    tail -n 20 "$cache/$name.log" >&2
    return 1
  fi
  touch "$dir.new/.vorla-complete"
  mv "$dir.new" "$dir"
  echo "made $name (minbase) in $((SECONDS - start)) s"
}
pids=()
for arch in "${archs[@]}"; do
  for suite in "${suites[@]}"; do
    if [ ! -f "$cache/$suite${suffix[$arch]}/.vorla-complete" ]; then
      remove_root "$cache/$suite${suffix[$arch]}"
      make_root "$suite" "$arch" &
      pids+=($!)
    fi
  done
done
for pid in "${pids[@]}"; do wait "$pid" || fail "debootstrap failed (log in $cache)"; done
unmount_all

# ---- a tree with umlauts, accents and case twins, the same files everywhere
twins=$T/twins
for name in "Film (2001)" "FILM (2002)" "film (2003)" "Äpfel (1990)" "apfel (1991)" "Apfel (1992)" \
  "Öl (1980)" "Oel (1981)" "Zürich (1970)" "Zurich (1971)" "Café (2010)" "Cafe (2011)" \
  "CAFÉ (2012)" "Crème brûlée (2005)" "Élan (1999)" "élan (1998)" "Straße (1960)" \
  "Strasse (1961)" "Ærø (1955)" "Ñandú (1950)" "ÿ (1949)" "Ÿ (1948)"; do
  genre=${name%% (*}
  year=${name##*(}
  mkdir -p "$twins/Übersicht/$name"
  printf '<?xml version="1.0" encoding="utf-8"?>\n<movie>\n  <genres>\n    <genre>%s</genre>\n  </genres>\n  <rating>7.5</rating>\n  <year>%s</year>\n</movie>\n' \
    "$genre" "${year%)}" >"$twins/Übersicht/$name/movie.xml"
done
find "$twins" -exec touch -h -d '2020-02-02 12:00:00 UTC' {} +
tar -C "$T" -cf "$T/twins.tar" twins

# first_start FOLDER RUN: the first start makes the settings file and names what is
# missing; INI then names that file.
first_start() {
  local rc
  rc=$($2)
  [ "$rc" = 1 ] || fail "first start: exit code $rc, not 1"
  INI=$1/vorla-sql.INI
  [ -f "$INI" ] || fail "the first start made no settings file"
  [ "$(cat "$T/out")" = "Vorla-SQL: Zieldb fehlt" ] || fail "first start said: $(cat "$T/out" "$T/err")"
  set_key Zieldb katalog.db
  set_key "Table " MovieData
  set_key AutoStart TRUE
}
# convert FOLDER TREE QUELLE RUN [ENV...]: converts the tree unattended; leaves its
# STMT.TXT and the table's dump in $T/got.stmt and $T/got.dump.
convert() {
  local dir=$1 tree=$2 quelle=$3 run=$4 rc
  shift 4
  set_key Quelle "\"$quelle\""
  rm -f "$tree/katalog.db"
  rc=$($run "$@")
  [ "$rc" = 0 ] || fail "conversion of $quelle ($*): exit code $rc: $(cat "$T/out" "$T/err")"
  cp "$dir/STMT.TXT" "$T/got.stmt"
  sqlite3 "$tree/katalog.db" .dump >"$T/got.dump"
}

# ---- what the development build writes here
REF=$T/ref/vorla-sql
mkdir -p "$T/ref" && tar -C "$T/ref" -xzf "${tarballs[0]}" && tar -C "$T/ref" -xf "$T/twins.tar"
cp "$dev" "$REF/vorla-sql"
dev_run() {
  local rc=0
  (cd "$REF" && XDG_RUNTIME_DIR=$T timeout 300 ./vorla-sql </dev/null >"$T/out" 2>"$T/err") || rc=$?
  echo "$rc"
}
first_start "$REF" dev_run
convert "$REF" "$REF/sample" "$(program_path "$REF/sample")\\" dev_run
mv "$T/got.stmt" "$T/sample.stmt" && mv "$T/got.dump" "$T/sample.dump"
rows=$(sqlite3 "$REF/sample/katalog.db" 'SELECT count(*) FROM MovieData;')
[ "$rows" = 31 ] || fail "the development build gives $rows rows for the sample, not 31"
convert "$REF" "$T/ref/twins" "$(program_path "$T/ref/twins")\\" dev_run
mv "$T/got.stmt" "$T/twins.stmt" && mv "$T/got.dump" "$T/twins.dump"
"$dev" --version >"$T/version" 2>&1

same() {  # what, got, expected
  cmp -s "$2" "$3" || { diff "$3" "$2" | head -n 10 >&2 || true; fail "$1 differs from the development build's"; }
}

# ---- each package on each system of its architecture
for tarball in "${tarballs[@]}"; do
  arch=$(arch_of "$tarball")
  for suite in "${suites[@]}"; do
    SYSTEM=$suite${suffix[$arch]}
    start=$SECONDS
    R=$cache/$SYSTEM
    W=$R/opt/vorla-test
    remove_root "$W"
    find "$R/tmp" -mindepth 1 -delete  # the lock file of the last run
    mkdir -p "$W"
    mount -t proc proc "$R/proc"
    mount --bind /dev "$R/dev"
    cp "$tarball" "$W/"
    timeout 120 chroot "$R" /bin/sh -c 'cd /opt/vorla-test && tar -xzf ./*.tar.gz && tar -xf -' <"$T/twins.tar" ||
      fail "the system's tar cannot unpack the package"
    P=$W/vorla-sql
    ldd_out=$(timeout 60 chroot "$R" /usr/bin/ldd /opt/vorla-test/vorla-sql/vorla-sql)
    # The kernel's vDSO is listed on x86-64 only (qemu-user 7 has none for ARM).
    libs=$(echo "$ldd_out" | awk '{ print $1 }' | sed 's|.*/||' | grep -vx linux-vdso.so.1 | sort | tr '\n' ' ')
    [ "$libs" = "${loader[$arch]} libc.so.6 libm.so.6 " ] || fail "ldd shows: $ldd_out"
    # chroot_run [ENV...]: the program in its folder, unattended, with only the given
    # environment (none: as env -i).
    chroot_run() {
      local rc=0
      timeout 300 chroot "$R" /bin/sh -c 'cd /opt/vorla-test/vorla-sql && exec /usr/bin/env -i "$@" ./vorla-sql' \
        sh "$@" </dev/null >"$T/out" 2>"$T/err" || rc=$?
      echo "$rc"
    }
    first_start "$P" chroot_run
    convert "$P" "$P/sample" 'C:\opt\vorla-test\vorla-sql\sample\' chroot_run LANG=de_DE.UTF-8
    rows=$(sqlite3 "$P/sample/katalog.db" 'SELECT count(*) FROM MovieData;')
    [ "$rows" = 31 ] || fail "the sample gives $rows rows, not 31"
    same "the sample's STMT.TXT" "$T/got.stmt" "$T/sample.stmt"
    same "the sample's table" "$T/got.dump" "$T/sample.dump"
    for env in LANG=de_DE.UTF-8 LC_ALL=C ""; do
      convert "$P" "$W/twins" 'C:\opt\vorla-test\twins\' chroot_run $env
      same "the twins' STMT.TXT (${env:-env -i})" "$T/got.stmt" "$T/twins.stmt"
      same "the twins' table (${env:-env -i})" "$T/got.dump" "$T/twins.dump"
    done
    timeout 60 chroot "$R" /usr/bin/env -i /opt/vorla-test/vorla-sql/vorla-sql --version >"$T/got.version" 2>&1 ||
      fail "--version failed: $(cat "$T/got.version")"
    same "--version" "$T/got.version" "$T/version"
    umount "$R/dev" "$R/proc"
    remove_root "$W"
    echo "PASS: the Linux $arch package runs on minimal Debian $suite $arch ($rows rows, output as the development build's; $((SECONDS - start)) s)"
  done
done
