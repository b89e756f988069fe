// editor_check.h - runs line edits on whatever keys the queued events give, and checks
// what the editor promises: the cursor stays inside its field, nothing outside the
// field (and the key-state row) is written, the field shows the text it returns, and
// the result is at most 80 characters without trailing blanks.
#pragma once

#include <algorithm>
#include <string>

#include "console/console.h"
#include "fuzz/fuzz_console.h"
#include "settings/settings.h"

namespace fuzzedit {

inline void StartConsole() {
  static bool started = false;
  if (!started) {
    ConsoleInit();
    started = true;
  }
  SetWindow(1, 1, 80, 25);
  SetColorCode(7);
  CaptureHotKey = HotKeyOff;  // the capture writes files; it has its own tests
}

// Fills the screen below the key-state row with a mark the editor must not touch.
inline void MarkScreen() {
  for (int r = 2; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) PutCharAt(c, r, u'\u00A4', 0x1E);
}

using Field = EditOptions;

// Field, modes and exit keys from four setup bytes.
inline Field SetUp(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  Field f;
  f.width = 1 + a % 80;
  f.column = 1 + b % (81 - f.width);
  f.row = 2 + c % 24;
  f.color = static_cast<uint8_t>(d & 0x0F);
  EditorMode = EditorModeRecord{};
  EditorMode.insert = (d & 0x10) != 0;
  f.replaceOnFirstKey = (d & 0x20) != 0;
  if (d & 0x40) f.exitKeys.set(KeyEsc);
  if (d & 0x80) f.exitKeys.set(ExtUp);
  return f;
}

inline void CheckCursorInField(const Field& f) {
  const plat::ScreenImage& s = Screen();
  FUZZ_CHECK(s.cursorRow == f.row - 1);
  FUZZ_CHECK(s.cursorColumn >= f.column - 1 && s.cursorColumn <= f.column - 1 + f.width - 1);
}

// Edits until the events run out; the proposal of each edit is the last result.
inline void RunEdits(const Field& f, std::string text) {
  fuzzcon::BeforeEvent = [&f] { CheckCursorInField(f); };
  MarkScreen();
  try {
    for (;;) {
      const EditResult edit = EditLineAt(text, f);
      const std::string& result = edit.text;
      FUZZ_CHECK(result.size() <= 80);
      FUZZ_CHECK(result.empty() || result.back() != ' ');
      FUZZ_CHECK(edit.key == KeyEnter || f.exitKeys[edit.key]);
      // The field shows the text; every other cell below row 1 still holds the mark.
      std::string shown = result.substr(0, static_cast<size_t>(f.width));
      shown.resize(static_cast<size_t>(f.width), ' ');
      const std::string codes = ToConsoleText(shown);
      for (int r = 2; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
          const bool inField = r == f.row && c >= f.column && c < f.column + f.width;
          const char16_t glyph = ScreenCharAt(c, r);
          if (inField)
            FUZZ_CHECK(glyph == Cp850Glyph(static_cast<uint8_t>(codes[c - f.column])));
          else
            FUZZ_CHECK(glyph == u'\u00A4' && ScreenAttrAt(c, r) == 0x1E);
        }
      }
      text = result;
    }
  } catch (const EndOfInput&) {
  }
  fuzzcon::Clear();
}

}  // namespace fuzzedit
