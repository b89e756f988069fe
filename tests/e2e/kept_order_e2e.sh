#!/usr/bin/env bash
# A rebuild takes the order of its last run from XMLSTAND.DAT only when it sorts by the
# same collation: after a run under Swedish rules (Ä and Ö after Z), a run under German
# ones (Ä beside A) gives the German order, as a full read does.
source "$(dirname "$0")/lib.sh" "$1"

use_drive_m
for name in Zorn Ärger Apfel Öl Ofen Bär; do make_movie "$M/Filme/$name" Drama 5 2000; done
settings_for_filme
set_key AutoStart TRUE

folders() { grep -a '^INSERT' "$RUN/STMT.TXT" | cut -d"'" -f10 | tr '\n' ' '; }
convert() {  # locale [env...]: one unattended run
  local rc=0
  (cd "$RUN" && env LC_ALL="$1" "${@:2}" ./vorla-sql </dev/null >/dev/null 2>"$T/stderr") || rc=$?
  [ "$rc" = 0 ] || fail "exit code $rc under $1: $(cat "$T/stderr")"
}

convert sv_SE.UTF-8 VORLASQL_FULL_READ=1
swedish=$(folders)
convert de_DE.UTF-8 VORLASQL_FULL_READ=1
german=$(folders)
[ "$swedish" != "$german" ] || fail "the locales sort alike here: $swedish"

convert sv_SE.UTF-8 VORLASQL_FULL_READ=1
convert de_DE.UTF-8 VORLASQL_FULL_READ=0
[ "$(folders)" = "$german" ] || fail "rebuild under another collation: $(folders), not $german"
convert de_DE.UTF-8 VORLASQL_FULL_READ=0
[ "$(folders)" = "$german" ] || fail "rebuild under the same collation: $(folders), not $german"
pass
