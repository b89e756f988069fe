# lib.sh - shared steps of the fault-injection tests. Each test runs the real program
# unattended (AutoStart on, standard input from /dev/null) in a run folder of its own,
# with its own XDG_RUNTIME_DIR and the movie tree on drive M:.
#
# Usage in a test:  source "$(dirname "$0")/lib.sh" "$1"   ($1: the program)
set -euo pipefail

PROGRAM=${1:?usage: test.sh path/to/vorla-sql}
SKIP=77   # CTest's SKIP_RETURN_CODE
T=$(mktemp -d /tmp/vsf.XXXXXX)
RUN=$T/run
MOVIES=$T/movies
MOUNTS=()
mkdir -p "$RUN" "$MOVIES" "$T/xdg"
chmod 700 "$T/xdg"
export XDG_RUNTIME_DIR=$T/xdg
export VORLASQL_DRIVES="M=$MOVIES"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

cleanup() {
  local m
  for m in ${MOUNTS[@]+"${MOUNTS[@]}"}; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  [ -n "${FAULT_KEEP:-}" ] || rm -rf "$T"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$RUN/Protokoll.TXT" "$T/err"; do
    [ -f "$f" ] && { echo "--- $f (last lines):" >&2; tail -n 8 "$f" >&2; }
  done
  exit 1
}

skip() {
  echo "SKIPPED: $*"
  exit "$SKIP"
}

# mount_tmpfs dir size: a small file system of its own; skips the test when the
unmount_when_free() {  # mount point: unmounted within 5 s, or the test fails
  local i
  for i in $(seq 50); do
    umount "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$1 still busy"
}

# machine does not let us mount (not root, no CAP_SYS_ADMIN in a container).
mount_tmpfs() {
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2" tmpfs "$1" 2>"$T/mount.err" ||
    skip "cannot mount a tmpfs at $1 ($(head -c 200 "$T/mount.err")); run as root to test a full disk"
  MOUNTS+=("$1")
}

# fill dir keepBytes: takes all free space of dir's file system but keepBytes.
fill() {
  local avail keep=$2
  avail=$(df -B1 --output=avail "$1" | tail -n 1 | tr -d ' ')
  if [ "$avail" -gt "$keep" ]; then
    head -c $((avail - keep)) /dev/zero >"$1/filler" 2>/dev/null || true
  fi
}

install_program() {  # the program file and its settings file in the run folder
  cp "$PROGRAM" "$RUN/vorla-sql"
  printf '[Programm]\r\nQuelle = "M:\\"\r\nZieldb = movies.db\r\nTable  = MovieData\r\nAutoStart = TRUE\r\n' \
    >"$RUN/vorla-sql.INI"
}

# gen_tree dir movies: genre folders of 100 movie folders each, every movie with an
# information file; each genre folder also holds one folder without XML. One mkdir
# for all folders; the files are written by the shell itself.
gen_tree() {
  local dir=$1 n=$2 i g dirs=()
  for ((i = 0; i < n; i++)); do
    g=$dir/Genre$((i / 100))
    [ $((i % 100)) -eq 0 ] && dirs+=("$g/Ohne XML")
    dirs+=("$g/Film $i")
  done
  mkdir -p "${dirs[@]}"
  for ((i = 0; i < n; i++)); do
    printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<movie>\r\n  <title>Film %d</title>\r\n  <genres><genre>Drama</genre><genre>Genre %d</genre></genres>\r\n  <rating>%d.5</rating>\r\n  <year>%d</year>\r\n</movie>\r\n' \
      "$i" $((i / 100)) $((i % 10)) $((1950 + i % 70)) >"$dir/Genre$((i / 100))/Film $i/movie.xml"
  done
}

# The previous catalogue: a table the conversion replaces.
make_previous_db() {
  sqlite3 "$1" "CREATE TABLE MovieData (HashCode TEXT, Genre TEXT, Year TEXT, Rating TEXT, Folder TEXT, Timestamp TEXT);
    INSERT INTO MovieData VALUES ('alt1','Alt','1900','1','Alt/Eins','1'), ('alt2','Alt','1901','2','Alt/Zwei','2');"
}

table_digest() {  # content of the table, in order, as one digest
  sqlite3 -batch "$1" "SELECT HashCode,Genre,Year,Rating,Folder,Timestamp FROM MovieData ORDER BY rowid;" 2>&1 | md5sum | cut -c1-32
}

integrity() { sqlite3 -batch "$1" "PRAGMA integrity_check;" 2>&1; }

# run_program: one unattended run; sets EXIT.
run_program() {
  set +e
  (cd "$RUN" && exec ./vorla-sql </dev/null >"$T/out" 2>"$T/err")
  EXIT=$?
  set -e
}

pass() { echo "PASS: $(basename "$0" .sh) $*"; }
