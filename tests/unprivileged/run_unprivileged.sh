#!/usr/bin/env bash
# Runs the permission cases of the unit tests as user "nobody", where a read-only file
# and an unreadable folder really refuse access. Skipped (77) when not started as root.
#   run_unprivileged.sh <settings_tests> <conversion_tests>
set -euo pipefail
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
  echo "SKIPPED: needs root and setpriv to run as nobody"
  exit 77
fi
cases=(
  "$1" "SettingsFileTest.WriteSettingValueLeavesAReadOnlyFileAlone:SettingsLinkTest.ALinkToAReadOnlyFileIsAnInputOutputError:SettingsLinkTest.ALinkIntoAFolderWithoutWritePermissionIsRewrittenInPlace"
  "$2" "FolderScan.AnUnlistableFolderCountsAsWithoutXml:StatementFileTest.AnUnreadableFileYieldsNoRowButAProtocolLine:ParallelConversion.MixedTreeGivesTheSameOutputs"
)
# The build tree may lie where nobody cannot reach: copy the programs out.
work=$(mktemp -d /tmp/vorla-unpriv.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
status=0
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  prog=$work/$(basename "${cases[i]}")
  cp "${cases[i]}" "$prog"
  chmod 755 "$prog"
  out=$(cd "$work" && HOME="$work" TMPDIR=/tmp setpriv --reuid=nobody --regid=nogroup \
          --clear-groups "$prog" --gtest_filter="${cases[i + 1]}" 2>&1) || status=1
  echo "$out" | grep -E '^\[ +(OK|FAILED|SKIPPED) +\]' || true
  # A case that skips here did not show what it is meant to show.
  if echo "$out" | grep -q '^\[  SKIPPED \]'; then status=1; fi
  want=$(echo "${cases[i + 1]}" | tr ':' '\n' | wc -l)
  echo "$out" | grep -q "^\[  PASSED  \] $want test" || { echo "$out" | tail -20; status=1; }
done
exit $status
