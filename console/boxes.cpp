// boxes.cpp - rectangles opened over the screen: the cells beneath are saved, a
// shadow and a frame are drawn, and closing puts cells, window, attribute and cursor
// back. Ten fixed records; opening and closing allocates nothing.
#include <algorithm>
#include <array>
#include <string>

#include "console/console.h"
#include "platform/codepage.h"

namespace {

constexpr int kMaxBoxes = 10;
constexpr uint8_t kShadowAttribute = 0x08;
constexpr size_t kMaxText = 80;
constexpr uint16_t kOneInward = 0x0101;  // a window word step: one column right, one row down

// High byte attribute, low byte a Latin-1 code or one of the drawing codes below 32.
using CellCode = uint16_t;
using CellImage = std::array<CellCode, plat::kScreenColumns * plat::kScreenRows>;

struct BoxRecord {
  uint8_t left = 0, top = 0, right = 0, bottom = 0;
  uint8_t savedRight = 0, savedBottom = 0;
  uint8_t cursorColumn = 0, cursorRow = 0;
  uint16_t attribute = 0;
  uint16_t windowMin = 0, windowMax = 0;
  CellImage cells{};
};

struct BoxStackState {
  BoxRecord boxes[kMaxBoxes];
  int count = 0;
};
BoxStackState BoxStack;

struct DrawingCode {
  char16_t glyph;
  uint8_t code;
};
// Drawing characters outside Latin-1 that survive a save, by their saved code.
constexpr DrawingCode kDrawingCodes[] = {
    {u'\u2500', 0},  {u'\u2510', 1},  {u'\u2502', 2},  {u'\u251C', 3},  {u'\u2666', 4},
    {u'\u2518', 5},  {u'\u2588', 6},  {u'\u2584', 7},  {u'\u2580', 8},  {u'\u250C', 12},
    {u'\u2534', 13}, {u'\u252C', 14}, {u'\u253C', 15}, {u'\u25BA', 16}, {u'\u25C4', 17},
    {u'\u2524', 18}, {u'\u2514', 20}, {u'\u2191', 24}, {u'\u2193', 25}, {u'\u2192', 26},
    {u'\u2190', 27}, {u'\u25B2', 30}, {u'\u25BC', 31},
};
// The code-page-850 code written back for each saved code below 32.
constexpr uint8_t kRestoreCodes[32] = {
    196, 191, 179, 195, 4,  217, 219, 220, 223, 9,  10, 11, 218, 193, 194, 197,
    16,  17,  180, 19,  192, 21, 22,  23,  24,  25,  26, 27, 28,  29,  30,  31,
};

uint8_t SavedCode(char16_t c) {
  if (c <= 0xFF) return static_cast<uint8_t>(c);
  for (const DrawingCode& d : kDrawingCodes)
    if (d.glyph == c) return d.code;
  return ' ';
}

size_t CellIndex(int column, int row) {
  return static_cast<size_t>((row - 1) * plat::kScreenColumns + column - 1);
}

void SaveScreenArea(int left, int top, int right, int bottom, CellImage& cells) {
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      cells[CellIndex(column, row)] = static_cast<CellCode>(
          ScreenAttrAt(column, row) << 8 | SavedCode(ScreenCharAt(column, row)));
}

void RestoreScreenArea(int left, int top, int right, int bottom, const CellImage& cells) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      CellCode cell = cells[CellIndex(column, row)];
      uint8_t code = cell & 0xFF;
      uint8_t attribute = static_cast<uint8_t>(cell >> 8);
      if (code >= 32) {
        PutCharAt(column, row, code, attribute);
      } else {
        GotoXY(column, row);
        SetTextAttribute(attribute);
        char out = static_cast<char>(kRestoreCodes[code]);
        WriteConsoleBytes(std::string_view(&out, 1));
      }
    }
  }
}

// A shadow cell shows its own character dimmed. A character without a Latin-1 form
// (another box's frame under the shadow) keeps its code-page-850 glyph where one
// exists; anything else becomes '?'.
uint8_t ShadowCode(char16_t c) {
  if (c <= 0xFF) return static_cast<uint8_t>(ToConsoleText(std::string(1, static_cast<char>(c)))[0]);
  if (cp::UnicodeToCp1252(c) >= 0) return '?';  // the Windows-1252 extras are not in 850
  for (int code = 128; code < 256; ++code)
    if (Cp850Glyph(static_cast<uint8_t>(code)) == c) return static_cast<uint8_t>(code);
  for (int code = 1; code < 32; ++code)
    if (Cp850Glyph(static_cast<uint8_t>(code)) == c) return static_cast<uint8_t>(code);
  return '?';
}

void DimCell(int column, int row) {
  GotoXY(column, row);
  char code = static_cast<char>(ShadowCode(ScreenCharAt(column, row)));
  WriteConsoleBytes(std::string_view(&code, 1));
}

// One frame row: the ends, the filler and a centred caption.
std::string FrameRow(uint8_t first, uint8_t fill, uint8_t last, std::string_view caption,
                     int width) {
  int inner = std::max(width - 2, 0);
  std::string row;
  row += static_cast<char>(first);
  row.append(static_cast<size_t>(inner), static_cast<char>(fill));
  row += static_cast<char>(last);
  if (!caption.empty()) {
    std::string text = ToConsoleText(caption.substr(0, std::min<size_t>(caption.size(), inner)));
    size_t start = static_cast<size_t>((width - static_cast<int>(text.size())) / 2);
    row.replace(start, text.size(), text);
  }
  return row;
}

void DrawBoxFrame(std::string_view title, std::string_view footer, uint8_t color) {
  int width = (WindowMax & 0xFF) - (WindowMin & 0xFF) + 1;
  int height = (WindowMax >> 8) - (WindowMin >> 8) + 1;
  SetColorCode(color);
  GotoXY(1, 1);
  WriteConsoleBytes(FrameRow(218, 196, 191, title, width));
  std::string side = FrameRow(179, ' ', 179, "", width);
  for (int row = 2; row < height; ++row) {
    GotoXY(1, row);
    WriteConsoleBytes(side);
  }
  GotoXY(1, height);
  WriteConsoleBytes(FrameRow(192, 196, 217, footer, width));
  WindowMin += kOneInward;
}

}  // namespace

void OpenBox(int left, int top, int right, int bottom, std::string_view title,
             std::string_view footer, uint8_t color, bool framed, bool shadow,
             int shadowOffset) {
  title = title.substr(0, std::min(title.size(), kMaxText));
  footer = footer.substr(0, std::min(footer.size(), kMaxText));
  if (BoxStack.count == kMaxBoxes) return;
  BoxRecord& box = BoxStack.boxes[BoxStack.count++];
  // The record keeps bytes and indexes a fixed image: keep the box on the screen.
  left = std::max(left, 1);
  top = std::max(top, 1);
  right = std::min(right, plat::kScreenColumns);
  bottom = std::min(bottom, plat::kScreenRows);
  shadowOffset = std::clamp(shadowOffset, 0, 1);

  box.left = static_cast<uint8_t>(left);
  box.top = static_cast<uint8_t>(top);
  box.right = static_cast<uint8_t>(right);
  box.bottom = static_cast<uint8_t>(bottom);
  box.savedRight = box.right;
  box.savedBottom = box.bottom;
  box.cursorColumn = static_cast<uint8_t>(WhereX());
  box.cursorRow = static_cast<uint8_t>(WhereY());
  box.attribute = TextAttribute();
  box.windowMin = WindowMin;
  box.windowMax = WindowMax;
  if (shadow) {
    box.savedRight = static_cast<uint8_t>(std::min(right + 2, plat::kScreenColumns));
    box.savedBottom = static_cast<uint8_t>(std::min(bottom + 1, plat::kScreenRows));
  }

  SetWindow(1, 1, plat::kScreenColumns, plat::kScreenRows);
  SaveScreenArea(left, top, box.savedRight, box.savedBottom, box.cells);
  if (shadow) {
    SetTextAttribute(kShadowAttribute);
    if (box.savedBottom > bottom)
      for (int column = left + 1; column <= right; ++column) DimCell(column, bottom + 1);
    if (box.savedRight > right) {
      for (int row = top + shadowOffset; row <= box.savedBottom; ++row) {
        DimCell(right + 1, row);
        if (right + 1 < box.savedRight) DimCell(right + 2, row);
      }
    }
  }

  SetWindow(left, top, right, bottom);
  SetColorCode(color);
  ClrScr();
  if (framed) {
    DrawBoxFrame(title, footer, color);
    GotoXY(1, 1);
  }
}

void CloseBox() {
  if (BoxStack.count == 0) return;
  const BoxRecord& box = BoxStack.boxes[BoxStack.count - 1];
  SetWindow(1, 1, plat::kScreenColumns, plat::kScreenRows);
  RestoreScreenArea(box.left, box.top, box.savedRight, box.savedBottom, box.cells);
  WindowMin = box.windowMin;
  WindowMax = box.windowMax;
  SetTextAttribute(static_cast<uint8_t>(box.attribute));
  GotoXY(box.cursorColumn, box.cursorRow);
  --BoxStack.count;
}

void CloseBoxesDownTo(int n) {
  while (BoxStack.count > std::max(n, 0)) CloseBox();
}

int OpenBoxCount() { return BoxStack.count; }
