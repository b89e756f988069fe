// The console presenter on the Win32 console API: code page 850, an 80x25 buffer,
// only the changed rows written, at most about 30 times a second unless forced.
#include <windows.h>

#include <algorithm>
#include <chrono>

#include "platform/platform.h"
#include "platform/win32/console.h"
#include "platform/win32/files_names.h"

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMinInterval = std::chrono::milliseconds(33);

HANDLE gOut = INVALID_HANDLE_VALUE;
bool gStarted = false;
bool gShown = false;
CONSOLE_CURSOR_INFO gOriginalCursor{25, TRUE};
ScreenImage gShown_;  // what the console shows now
bool gHaveShown = false;
Clock::time_point gLastPresent;
// Top left of the console window in its buffer: the screen is drawn there, so it is
// seen even where the buffer could not be made 80x25 (a window scrolled down a larger
// buffer).
SHORT gLeft = 0, gTop = 0;
// The core's model when a present was skipped: the end of the run shows it, so the
// console the program leaves behind holds its last screen.
const ScreenImage* gSkipped = nullptr;

void MakeBuffer80x25() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(gOut, &info)) return;
  // The window must fit into the buffer at every step: shrink it first.
  SMALL_RECT window{0, 0,
                    static_cast<SHORT>(std::min<int>(kScreenColumns - 1,
                                                     info.srWindow.Right - info.srWindow.Left)),
                    static_cast<SHORT>(std::min<int>(kScreenRows - 1,
                                                     info.srWindow.Bottom - info.srWindow.Top))};
  SetConsoleWindowInfo(gOut, TRUE, &window);
  SetConsoleScreenBufferSize(gOut, COORD{kScreenColumns, kScreenRows});
  SMALL_RECT full{0, 0, kScreenColumns - 1, kScreenRows - 1};
  SetConsoleWindowInfo(gOut, TRUE, &full);
  if (GetConsoleScreenBufferInfo(gOut, &info)) {
    gLeft = info.srWindow.Left;
    gTop = info.srWindow.Top;
  }
}

void WriteRows(const ScreenImage& image, int first, int last) {
  CHAR_INFO cells[kScreenRows * kScreenColumns];
  int n = 0;
  for (int r = first; r <= last; ++r)
    for (const Cell& c : image.cells[r]) {
      cells[n].Char.UnicodeChar = static_cast<WCHAR>(c.glyph);
      cells[n].Attributes = c.attr;
      ++n;
    }
  SMALL_RECT area{gLeft, static_cast<SHORT>(gTop + first), static_cast<SHORT>(gLeft + kScreenColumns - 1),
                  static_cast<SHORT>(gTop + last)};
  WriteConsoleOutputW(gOut, cells, COORD{kScreenColumns, static_cast<SHORT>(last - first + 1)},
                      COORD{0, 0}, &area);
}

bool RowChanged(const ScreenImage& image, int r) {
  return !gHaveShown || !std::equal(std::begin(image.cells[r]), std::end(image.cells[r]),
                                    std::begin(gShown_.cells[r]));
}

}  // namespace

bool ConsoleStart() {
  if (gStarted) return gShown;
  gStarted = true;
  win::InstallControlHandler();
  gOut = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  // A redirected standard output (file, pipe, NUL) shows nothing; the model still works.
  if (gOut == nullptr || gOut == INVALID_HANDLE_VALUE || !GetConsoleMode(gOut, &mode)) return false;
  GetConsoleCursorInfo(gOut, &gOriginalCursor);
  SetConsoleCP(850);
  SetConsoleOutputCP(850);
  MakeBuffer80x25();
  gShown = true;
  return true;
}

void ConsolePresent(const ScreenImage& image, bool force) {
  if (!gShown) return;
  const auto now = Clock::now();
  if (!force && gHaveShown && now - gLastPresent < kMinInterval) {
    gSkipped = &image;
    return;
  }
  gSkipped = nullptr;
  gLastPresent = now;
  // Runs of changed rows go out in one call each.
  for (int r = 0; r < kScreenRows;) {
    if (!RowChanged(image, r)) {
      ++r;
      continue;
    }
    int last = r;
    while (last + 1 < kScreenRows && RowChanged(image, last + 1)) ++last;
    WriteRows(image, r, last);
    r = last + 1;
  }
  if (!gHaveShown || image.cursorColumn != gShown_.cursorColumn ||
      image.cursorRow != gShown_.cursorRow)
    SetConsoleCursorPosition(gOut, COORD{static_cast<SHORT>(gLeft + image.cursorColumn),
                                         static_cast<SHORT>(gTop + image.cursorRow)});
  if (!gHaveShown || image.cursorSize != gShown_.cursorSize ||
      image.cursorVisible != gShown_.cursorVisible) {
    CONSOLE_CURSOR_INFO cursor{static_cast<DWORD>(std::clamp(image.cursorSize, 1, 100)),
                               image.cursorVisible ? TRUE : FALSE};
    SetConsoleCursorInfo(gOut, &cursor);
  }
  gShown_ = image;
  gHaveShown = true;
}

void ConsoleSetTitle(std::string_view title) {
  SetConsoleTitleW(win::WideFromCp1252(title).c_str());
}

// The code page stays 850 and the buffer 80x25; the cursor and the input mode come
// back, so the shell after the program has a visible cursor and its own line editing.
void ConsoleRestore() {
  if (gSkipped) ConsolePresent(*gSkipped, true);
  win::RestoreInputMode();
  if (gShown) SetConsoleCursorInfo(gOut, &gOriginalCursor);
}

bool StandardOutputIsTerminal() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  return out != nullptr && out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode);
}

}  // namespace plat
