#!/usr/bin/env bash
# Builds the Windows program (scripts/windows-build.sh) and tests it under Wine: every
# unit-test program that needs no console under plain `wine`, then the program itself
# in tmux (first start, a typed conversion of sample/, the chooser, the screen capture,
# a US keyboard's keys, a refused second copy, console keys, byte input). Prints how long the Windows part
# took. Installs what is missing first.
set -euo pipefail
started=$SECONDS
cd "$(dirname "$0")/.."
ROOT=$PWD
WIN=$ROOT/build-win

bash scripts/windows-build.sh

# Short and without a dot: the conversion types this path into an 80-column field.
T=$(mktemp -d /tmp/vwtXXXXXX)
source tests/windows/wine_lib.sh
source tests/windows/scenarios.sh
trap 'end_scenario; rm -rf "$T"' EXIT

# The Linux program is the reference for files both must write alike.
LINUX_PROGRAM=${VORLA_LINUX_PROGRAM:-}
if [ -z "$LINUX_PROGRAM" ]; then
  cmake -S . -B build-win-linux -DCMAKE_BUILD_TYPE=Release -DVORLA_TESTS=OFF >/dev/null
  cmake --build build-win-linux -j 2 --target vorla-sql >/dev/null
  LINUX_PROGRAM=$ROOT/build-win-linux/vorla-sql
fi

# One prefix for the run, copied for each scenario (a new one takes several seconds).
BASE_PREFIX=$T/prefix
WINEPREFIX=$BASE_PREFIX wineboot -i >/dev/null 2>&1
WINEPREFIX=$BASE_PREFIX wineserver -w

# Unit tests whose fixtures call POSIX tools or make what Windows cannot hold (the
# sqlite3 shell through popen, touch, mkfifo, symbolic links, "?" in names, UTF-8
# narrow paths); the logic they check runs on Linux, the Win32 calls in
# win32_backend_tests.
posix_fixtures='StatementFileTest.*:DatabaseLoader.AFailedLoadKeepsThePreviousCatalogue'
posix_fixtures+=':DatabaseLoader.StatementFailuresNameTheirLine:DatabaseLoader.AMissingDatabaseIsCreatedWithAnEmptyTable'
posix_fixtures+=':DatabaseLoader.RealMovieFiles:ConversionTest.ControlAndReservedCharactersInFolderNames'
posix_fixtures+=':ConversionTest.HashCodeIsOfTheRealFolderName:MovieFileTextTest.*'
posix_fixtures+=':FolderScan.ListsCountsAndLogsLikeTheTreeHasIt:FolderScan.OrderIgnoresCaseAndTheFileSystemOrder'
posix_fixtures+=':FolderScan.LinksIntoTheTreeAreNotWalkedTwice:ParallelConversion.*:KeptReads.*'
posix_fixtures+=':FolderScan.CaseTwinsAreFoldersOfTheirOwn:FolderScan.AThousandSiblingsDifferingOnlyInCase'
posix_fixtures+=':DatabaseLoader.ALineWithASecondStatementRunsNothing:DatabaseLoader.TheCommitWaitsForAReaderToFinish:DatabaseLoader.TheDeadlineEndsALoadThatGetsNoAnswerAndNothingIsCommitted'
posix_fixtures+=':ShareFaultTest.NotOneFileTakenStopsBeforeTheDatabase:NfoConversion.*'
posix_fixtures+=':DatabaseLoader.AStopAfterTheCommitWasHandedOverSaysSo'
posix_fixtures+=':PreviousTable.ATableOfAnotherShapeCountsAsNone:PreviousTable.ItsScriptPutsTheExactTableBack'

scenario unit
# On drive C:, where the tests expect their current folder (Wine puts the host's on Z:).
unit_dir=$WINEPREFIX/drive_c/unit
mkdir -p "$unit_dir"
failed=0
while read -r exe; do
  name=$(basename "$exe")
  if (cd "$unit_dir" && timeout 300 wine "$WIN/$exe" --gtest_brief=1 --gtest_filter="-$posix_fixtures" \
        >"$S/$name.log" 2>&1); then
    echo "PASS: $name ($(grep -a -o '[0-9]* tests\? from' "$S/$name.log" | head -1 | cut -d' ' -f1) tests)"
  else
    echo "FAIL: $name" >&2
    grep -a -E 'Failure|FAILED|Which is|Expected' "$S/$name.log" | head -40 >&2
    failed=1
  fi
done <"$WIN/unit-tests.txt"
[ "$failed" = 0 ] || exit 1

test_byte_input
test_first_start
test_conversion
test_chooser_and_capture
test_us_layout
test_second_copy
test_console_keys
test_unattended_loop
test_vanishing_folder
test_command_line
test_long_paths
test_information_files
test_bad_input
end_scenario

echo "Windows part: $((SECONDS - started)) s"
