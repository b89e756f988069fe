#!/usr/bin/env bash
# A copy of the program's sources is configured with one include added to a file, and
# only the include checks are built: an include of a higher or unrelated layer must fail
# the build naming the file and the include; one of a lower layer must pass.
#   bash layers_test.sh <source folder>
set -euo pipefail
src=$1
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fails=0

# case: file, include, expected outcome (fail/pass)
check() {
  local file=$1 include=$2 want=$3 copy=$T/src-$RANDOM
  mkdir -p "$copy"
  (cd "$src" && cp -r CMakeLists.txt cmake base settings console chooser conversion driver platform "$copy/")
  sed -i "1i #include \"$include\"" "$copy/$file"
  local out rc=0
  out=$(cmake -S "$copy" -B "$copy/build" -DVORLA_TESTS=OFF >/dev/null 2>&1 &&
        cmake --build "$copy/build" --target vorla_driver_includes vorla_conversion_includes \
          vorla_console_includes vorla_chooser_includes vorla_settings_includes \
          vorla_base_includes vorla_platform_common_includes 2>&1) || rc=$?
  if [ "$want" = fail ]; then
    if [ "$rc" -eq 0 ]; then
      echo "FAIL: $file including $include built"; fails=$((fails + 1))
    elif ! grep -qF "$file includes \"$include\"" <<<"$out"; then
      echo "FAIL: $file including $include: the message does not name both"; echo "$out" | tail -5
      fails=$((fails + 1))
    fi
  elif [ "$rc" -ne 0 ]; then
    echo "FAIL: $file including $include did not build"; echo "$out" | tail -5; fails=$((fails + 1))
  fi
  rm -rf "$copy"
}

check conversion/md5.cpp driver/driver.h fail
check conversion/folder_scan.cpp console/console.h fail
check console/line_editor.cpp settings/settings.h fail
check settings/program_settings.cpp chooser/folder_chooser.h fail
check base/short_text.h conversion/conversion.h fail
check platform/codepage.cpp base/short_text.h fail
check chooser/pick_list.cpp console/console.h pass
check driver/startup.cpp conversion/conversion.h pass

[ "$fails" -eq 0 ] || exit 1
