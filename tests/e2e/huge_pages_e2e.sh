#!/usr/bin/env bash
# On Linux the program starts itself anew once, with glibc told to take its heap in huge
# pages, where the kernel gives them on request; a setting of the user's own is kept,
# one that already decides is left alone, and a start through the dynamic loader by name
# goes on as it is.
source "$(dirname "$0")/lib.sh" "$1"

# starts: how often the dynamic loader started the program for one --version.
starts() {
  (cd "$RUN" && env "$@" LD_SHOW_AUXV=1 ./vorla-sql --version) >"$T/out" 2>"$T/err" ||
    fail "$*: exit code $?: $(cat "$T/err")"
  grep -q '^Vorla-SQL ' "$T/out" || fail "$*: no version: $(cat "$T/out")"
  grep -c '^AT_EXECFN' "$T/out"
}

expected=1
glibc=$(getconf GNU_LIBC_VERSION | awk '{ print $2 }')
if grep -q '\[madvise\]' /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null &&
   [ "$(printf '%s\n2.35\n' "$glibc" | sort -V | head -1)" = 2.35 ]; then
  expected=2
fi
[ "$(starts)" = "$expected" ] || fail "started $(starts) times, not $expected"
[ "$(starts GLIBC_TUNABLES=glibc.malloc.hugetlb=0)" = 1 ] || fail "the user's own setting was overridden"
[ "$(starts GLIBC_TUNABLES=glibc.malloc.tcache_count=5)" = "$expected" ] || fail "another tunable"
loader=
if command -v readelf >/dev/null; then
  loader=$(readelf -l "$RUN/vorla-sql" | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')
fi
if [ -n "$loader" ] && [ -x "$loader" ]; then
  (cd "$RUN" && "$loader" ./vorla-sql --version) >"$T/out" 2>"$T/err" || fail "through $loader: $(cat "$T/err")"
  grep -q '^Vorla-SQL ' "$T/out" || fail "through $loader: $(cat "$T/out")"
fi
pass
