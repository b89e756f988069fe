// screen_test_util.h - a clean screen for each test and readers for the cell model.
#pragma once

#include <string>

#include "console/console.h"
#include "platform/memory/memory_console.h"

namespace screen_test {

// Whole-screen window, blank cells in light grey on black, no boxes, default colours.
inline void ResetScreen() {
  CloseBoxesDownTo(0);
  plat::mem::Reset();
  SetWindow(1, 1, 80, 25);
  SetTextAttribute(0x07);
  ClrScr();
  SetCursorShape(25, true);
  NormalColor = 0;
  AlertColor = 6;
  TitleColor = 4;
  CaptureHotKey = ExtShiftF10;
  CaptureHook = nullptr;
  ModifierFlags = 0;
}

// The glyphs of count cells from an absolute position on one row.
inline std::u16string Glyphs(int column, int row, int count) {
  std::u16string out;
  for (int c = column; c < column + count; ++c) out += ScreenCharAt(c, row);
  return out;
}

// True when count cells from an absolute position all have that attribute.
inline bool AllAttr(int column, int row, int count, uint8_t attr) {
  for (int c = column; c < column + count; ++c)
    if (ScreenAttrAt(c, row) != attr) return false;
  return true;
}

inline bool SameCells(const plat::ScreenImage& a, const plat::ScreenImage& b) {
  for (int r = 0; r < plat::kScreenRows; ++r)
    for (int c = 0; c < plat::kScreenColumns; ++c)
      if (!(a.cells[r][c] == b.cells[r][c])) return false;
  return true;
}

// Covers the screen with varied text in varied attributes, so saves and shadows show.
inline void FillPattern() {
  for (int row = 1; row <= 25; ++row) {
    GotoXY(1, row);
    SetTextAttribute(static_cast<uint8_t>(0x10 + row));
    std::string line;
    for (int c = 0; c < (row == 25 ? 79 : 80); ++c) line += static_cast<char>('a' + (c + row) % 26);
    WriteConsoleBytes(line);
  }
  SetTextAttribute(0x07);
}

// Window, cursor and attribute: what a prompt or a box must give back.
struct Where {
  uint16_t windowMin, windowMax;
  int x, y;
  uint8_t attribute;
  bool operator==(const Where&) const = default;
};
inline Where Now() { return {WindowMin, WindowMax, WhereX(), WhereY(), TextAttribute()}; }

// A filled screen and a caller with its own window, cursor and attribute.
inline Where PrepareCaller() {
  FillPattern();
  SetWindow(3, 3, 60, 20);
  GotoXY(7, 4);
  SetTextAttribute(0x1B);
  return Now();
}

}  // namespace screen_test
