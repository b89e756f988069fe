#!/usr/bin/env bash
# A second copy while one runs: it shows "Abruch wg. Mehrfachaufruf", waits for
# Enter and ends without touching any file, also when Shift+F10 is pressed in its box.
source "$(dirname "$0")/lib.sh" "$1"

start_program main
wait_row 25 "Weiter mit <Enter>"
snapshot() { (cd "$RUN" && find . -type f -exec stat -c '%n %s %Y' {} + && cat ./* 2>/dev/null | md5sum) | sort; }
snapshot >"$T/before"

start_program second
wait_for "Abruch wg. Mehrfachaufruf" second
wait_for "Termination by reason of multiple call" second
key S-F10 second
key Enter second
[ "$(wait_exit second)" = 0 ] || fail "second copy exit code $(cat "$T/exit.second")"
snapshot >"$T/after"
diff "$T/before" "$T/after" >&2 || fail "files changed by the second copy"
[ -z "$(find "$T" -newer "$T/before" -type f -name 'M*.TXT')" ] || fail "the second copy made a capture"

start_program third
wait_for "Abruch wg. Mehrfachaufruf" third
wait_for "Termination by reason of multiple call" third
snapshot >"$T/during"
key Enter third
[ "$(wait_exit third)" = 0 ] || fail "third copy exit code $(cat "$T/exit.third")"
snapshot >"$T/after"
diff "$T/before" "$T/during" >&2 || fail "files changed while the second copy showed its box"
diff "$T/before" "$T/after" >&2 || fail "files changed by the second copy"

key Enter main
[ "$(wait_exit main)" = 0 ] || fail "first copy exit code $(cat "$T/exit.main")"
pass
