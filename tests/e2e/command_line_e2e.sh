#!/usr/bin/env bash
# Command line: --help and --version print and end with 0, anything else is one line
# on standard error and exit code 64; none of them writes a file or takes the lock,
# and an output that cannot be written gives exit code 2.
source "$(dirname "$0")/lib.sh" "$1"

# args...: runs the program in its folder; exit code in $rc, streams in $T/out, $T/err.
call() {
  rc=0
  (cd "$RUN" && ./vorla-sql "$@" >"$T/out" 2>"$T/err") || rc=$?
}

chmod a-w "$RUN"   # read-only program folder: none of this may need to write there
for opt in --help -h; do
  call "$opt"
  [ "$rc" = 0 ] || fail "$opt: exit code $rc"
  grep -q '^Aufruf: vorla-sql' "$T/out" && grep -q 'vorla-sql.INI' "$T/out" || fail "$opt: $(cat "$T/out")"
  grep -q 'Rückgabewerte' "$T/out" || fail "$opt: help is not UTF-8"
  [ ! -s "$T/err" ] || fail "$opt wrote to standard error: $(cat "$T/err")"
done
call --version
[ "$rc" = 0 ] || fail "--version: exit code $rc"
[ "$(sed -n 1p "$T/out")" = "Vorla-SQL 1.06" ] || fail "--version: $(cat "$T/out")"
sed -n 2p "$T/out" | grep -qx 'SQLite 3\.[0-9.]*' || fail "--version: $(cat "$T/out")"
sed -n 3p "$T/out" | grep -qx 'ICU [0-9.]*' || fail "--version: $(cat "$T/out")"

long=$(head -c 100000 /dev/zero | tr '\0' x)
many=()
for i in $(seq 3000); do many+=("--help"); done
bad_cases=(--bogus $'\xff\xfe\e[2J\x07' "$long" "--version --help")
check_refused() {  # what the case was
  [ "$rc" = 64 ] || fail "$1: exit code $rc, not 64"
  [ ! -s "$T/out" ] || fail "$1: wrote to standard output"
  [ "$(wc -l <"$T/err")" = 1 ] || fail "$1: not one line: $(head -c 300 "$T/err")"
  grep -q -- '--help' "$T/err" || fail "$1: no pointer to --help: $(cat "$T/err")"
  ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$T/err" || fail "$1: control bytes on standard error"
  [ "$(wc -c <"$T/err")" -lt 300 ] || fail "$1: $(wc -c <"$T/err") bytes of error"
}
for arg in "${bad_cases[@]}"; do
  call "$arg"
  check_refused "${arg:0:20}"
done
call "${many[@]}"
check_refused "3000 arguments"
call --help --version
check_refused "two arguments"
grep -qF 'Argument "--version"' "$T/err" || fail "two arguments: $(cat "$T/err")"
call $'\xff\xfe\e[2J\x07'
grep -qF '"\xFF\xFE\x1B[2J\x07"' "$T/err" || fail "bytes not shown escaped: $(cat "$T/err")"

# Output that cannot be written: exit code 2, never a crash.
rc=0; (cd "$RUN" && ./vorla-sql --help >/dev/full 2>"$T/err") || rc=$?
[ "$rc" = 2 ] || fail "--help >/dev/full: exit code $rc"
rc=0; (cd "$RUN" && ./vorla-sql --version >&- 2>"$T/err") || rc=$?
[ "$rc" = 2 ] || fail "--version with standard output closed: exit code $rc"
grep -q 'Standardausgabe' "$T/err" || fail "no reason given: $(cat "$T/err")"
chmod u+w "$RUN"
[ "$(ls -A "$RUN")" = vorla-sql ] || fail "files were written: $(ls -A "$RUN")"

# Beside a running copy (which holds the lock) --version still answers.
start_program
wait_row 25 'Weiter mit <Enter>'
call --version
[ "$rc" = 0 ] && grep -q '^Vorla-SQL ' "$T/out" || fail "--version beside a running copy: exit code $rc"
key Enter
[ "$(wait_exit)" = 0 ] || fail "the running copy ended with $(cat "$T/exit.main")"
pass
