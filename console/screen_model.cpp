// screen_model.cpp - the 80x25 cell model, the text window, the cursor and the 8-bit
// text stream. Every backend shows this one model, so reading a cell reads it here.
#include <algorithm>

#include "console/console.h"

uint16_t WindowMin = 0;
uint16_t WindowMax = WholeScreenMax;

namespace {

constexpr int kCols = plat::kScreenColumns;
constexpr int kRows = plat::kScreenRows;

plat::ScreenImage gScreen;
uint8_t gAttribute = 0x07;
// Set after the last cell of the screen was written: the console would scroll here;
// the model drops further output until the cursor is placed again.
bool gPastEnd = false;

// What the console shows for each code-page-850 code (codes below 32 and 127 as
// their OEM glyphs; 0 as a blank).
constexpr char16_t kGlyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

int WindowLeft() { return (WindowMin & 0xFF) + 1; }
int WindowTop() { return (WindowMin >> 8) + 1; }
int WindowRight() { return (WindowMax & 0xFF) + 1; }
int WindowBottom() { return (WindowMax >> 8) + 1; }

bool OnScreen(int column, int row) {
  return column >= 1 && column <= kCols && row >= 1 && row <= kRows;
}

// The presenter limits its own rate; this only hands it the model.
void Changed() { plat::ConsolePresent(gScreen, false); }

// Blanks from column first to last of one absolute row, clipped to the screen.
void FillRow(int row, int first, int last) {
  if (row < 1 || row > kRows) return;
  first = std::max(first, 1);
  last = std::min(last, kCols);
  for (int c = first; c <= last; ++c) gScreen.cells[row - 1][c - 1] = {u' ', gAttribute};
}

}  // namespace

char16_t Cp850Glyph(uint8_t code) { return kGlyphs[code]; }

void ConsoleInit() {
  plat::ConsoleStart();
  // The model is 80x25 in code page 850 always: only the window is to set.
  SetWindow(1, 1, kCols, kRows);
  SetProcessedInput(false);
}

void SetWindow(int left, int top, int right, int bottom) {
  WindowMin = static_cast<uint16_t>(((top - 1) & 0xFF) << 8 | ((left - 1) & 0xFF));
  WindowMax = static_cast<uint16_t>(((bottom - 1) & 0xFF) << 8 | ((right - 1) & 0xFF));
  GotoXY(1, 1);
}

void GotoXY(int column, int row) {
  int x = column <= 0 ? WindowLeft() : WindowLeft() - 1 + column;
  int y = row <= 0 ? WindowTop() : WindowTop() - 1 + row;
  // The console refuses a position outside its buffer and keeps the cursor.
  if (!OnScreen(x, y)) return;
  gScreen.cursorColumn = x - 1;
  gScreen.cursorRow = y - 1;
  gPastEnd = false;
}

int WhereX() { return gScreen.cursorColumn + 1 - WindowLeft() + 1; }
int WhereY() { return gScreen.cursorRow + 1 - WindowTop() + 1; }

void ClrScr() {
  for (int r = WindowTop(); r <= WindowBottom(); ++r) FillRow(r, WindowLeft(), WindowRight());
  GotoXY(1, 1);
  Changed();
}

void ClrEol() {
  // A cursor right of the window clears nothing.
  FillRow(gScreen.cursorRow + 1, gScreen.cursorColumn + 1, WindowRight());
  Changed();
}

void SetTextAttribute(uint8_t attribute) { gAttribute = attribute; }
uint8_t TextAttribute() { return gAttribute; }

char16_t ScreenCharAt(int column, int row) {
  return OnScreen(column, row) ? gScreen.cells[row - 1][column - 1].glyph : u' ';
}

uint8_t ScreenAttrAt(int column, int row) {
  return OnScreen(column, row) ? gScreen.cells[row - 1][column - 1].attr : 0;
}

void PutCharAt(int column, int row, char16_t character, uint8_t attribute) {
  if (!OnScreen(column, row)) return;
  gScreen.cells[row - 1][column - 1] = {character, attribute};
  Changed();
}

void GetCursorShape(int& size, bool& visible) {
  size = gScreen.cursorSize;
  visible = gScreen.cursorVisible;
}

void SetCursorShape(int size, bool visible) {
  if (size < 1 || size > 100) return;  // refused by the console
  gScreen.cursorSize = size;
  gScreen.cursorVisible = visible;
}

void HideCursor() { gScreen.cursorVisible = false; }

void SetConsoleTitleText(std::string_view text) { plat::ConsoleSetTitle(text); }

void WriteConsoleBytes(std::string_view cp850) {
  int& x = gScreen.cursorColumn;
  int& y = gScreen.cursorRow;
  for (unsigned char code : cp850) {
    if (gPastEnd) break;
    gScreen.cells[y][x] = {kGlyphs[code], gAttribute};
    if (++x == kCols) {
      if (y + 1 == kRows) {
        x = kCols - 1;
        gPastEnd = true;
      } else {
        x = 0;
        ++y;
      }
    }
  }
  Changed();
}

const plat::ScreenImage& Screen() { return gScreen; }

void PresentNow() { plat::ConsolePresent(gScreen, true); }
