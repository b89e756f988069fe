#!/usr/bin/env bash
# icu-collation-data.sh LIBICUDATA_A OUT_DAT [OBJCOPY]
# Cuts ICU's data down to the collation: the common data archive that libicudata.a
# carries is taken out of its object file and repacked with the "coll/" items only (the
# root collation and every language's tailoring). The normalization and character
# property data the collator also reads are built into libicuuc itself. OBJCOPY: one that
# reads the library's architecture (a cross build's), default objcopy.
set -euo pipefail
lib=$1 out=$2 objcopy=${3:-objcopy}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# icupkg takes an archive's name from its file name (the name ICU looks for, icudt72l)
# and a list of items from a file ending in .txt.
name=$(basename "$out")
member=$(ar t "$lib" | head -1)
cd "$work"
mkdir full items new
ar x "$lib" "$member"
"$objcopy" -O binary --only-section=.rodata "$member" "full/$name"
icupkg -l "full/$name" | grep '^coll/' >coll.txt
icupkg -s items -x coll.txt -d items "full/$name"
icupkg -tl -s items -a coll.txt new "new/$name"
cd - >/dev/null
mv "$work/new/$name" "$out"
