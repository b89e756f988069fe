// terminal_screen.cpp - shows the core's cell model on an ANSI terminal: only cells
// that differ from what the terminal shows are sent, as UTF-8 with SGR colours, at
// most about 30 times a second unless forced. A larger terminal shows the screen in its
// middle; a smaller one a notice until it is large enough again.
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/platform.h"
#include "platform/posix/terminal.h"
#include "platform/terminal_layout.h"

namespace plat {
namespace {

constexpr int64_t kMinPresentGapNs = 33'000'000;  // about 30 presents a second

struct Presenter {
  bool active = false;
  bool linuxConsole = false;  // no bright backgrounds: blink stands for them
  ScreenImage shown;          // the last image presented; on the terminal when valid and fits
  bool valid = false;         // the terminal shows shown, or the notice for its size
  bool haveImage = false;
  TerminalLayout layout;      // for the terminal's size
  int attr = -1;              // SGR attribute in effect; -1 unknown
  int cursorShape = -1;       // DECSCUSR in effect
  int64_t lastPresentNs = 0;
  int columns = kScreenColumns, rows = kScreenRows;
  std::string title;
  std::string out;
};

Presenter gP;

// The coarse clock (a few ms resolution) is a plain memory read: the rate check runs on
// every write to the screen model.
int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// The terminal's size as it is now; what it shows must be drawn again.
void QuerySize() {
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    gP.columns = ws.ws_col;
    gP.rows = ws.ws_row;
  } else {
    gP.columns = kScreenColumns;
    gP.rows = kScreenRows;
  }
  gP.layout = LayOutTerminal(gP.columns, gP.rows);
  gP.valid = false;
}

// Sends everything or gives up when the terminal has gone.
void Flush(std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t w = write(STDOUT_FILENO, s.data() + done, s.size() - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
    } else if (w < 0 && errno == EAGAIN) {
      struct pollfd p = {STDOUT_FILENO, POLLOUT, 0};
      poll(&p, 1, 100);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else {
      gP.active = false;  // nobody reads the screen any more
      break;
    }
  }
  s.clear();
}

void AppendNumber(std::string& s, int n) {
  char buf[12];
  const int len = std::snprintf(buf, sizeof buf, "%d", n);
  s.append(buf, static_cast<size_t>(len));
}

void AppendMove(std::string& s, int row, int column) {
  s += "\x1b[";
  AppendNumber(s, row + 1);
  s += ';';
  AppendNumber(s, column + 1);
  s += 'H';
}

// Windows attribute bits: blue 1, green 2, red 4; ANSI colours: red 1, blue 4.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendAttribute(std::string& s, uint8_t a) {
  const int fg = kAnsiColour[a & 7], bg = kAnsiColour[(a >> 4) & 7];
  const bool brightFg = a & 0x08, brightBg = a & 0x80;
  s += "\x1b[0;";
  if (gP.linuxConsole) {
    if (brightFg) s += "1;";
    if (brightBg) s += "5;";
    AppendNumber(s, 30 + fg);
    s += ';';
    AppendNumber(s, 40 + bg);
  } else {
    AppendNumber(s, (brightFg ? 90 : 30) + fg);
    s += ';';
    AppendNumber(s, (brightBg ? 100 : 40) + bg);
  }
  s += 'm';
}

void AppendGlyph(std::string& s, char16_t g) {
  if (g < 0x80 && g >= 0x20 && g != 0x7F) {
    s += static_cast<char>(g);
  } else if (g < 0xA0 || (g >= 0xD800 && g <= 0xDFFF)) {
    s += ' ';  // controls and lone surrogates have no glyph of their own
  } else {
    cp::AppendUtf8(s, g);
  }
}

// The escape sequences that turn what the terminal shows into image.
void Render(const ScreenImage& image) {
  std::string& s = gP.out;
  const ScreenImage& old = gP.shown;
  const int top = gP.layout.top, left = gP.layout.left;
  if (!gP.valid) {
    s += "\x1b[0m\x1b[2J";  // also clears the margin around a centred screen
    gP.attr = -1;
    gP.cursorShape = -1;
  }
  int penRow = -1, penColumn = -1;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const Cell& cell = image.cells[r][c];
      if (gP.valid && cell == old.cells[r][c]) continue;
      if (s.empty()) s += "\x1b[?25l";
      if (penRow != r || penColumn != c) AppendMove(s, top + r, left + c);
      if (cell.attr != gP.attr) {
        AppendAttribute(s, cell.attr);
        gP.attr = cell.attr;
      }
      AppendGlyph(s, cell.glyph);
      penRow = r;
      // With autowrap off the pen stays in the terminal's last column.
      penColumn = left + c + 1 < gP.columns ? c + 1 : -1;
    }
  }
  const bool cursorShown = image.cursorVisible && image.cursorRow >= 0 &&
                           image.cursorRow < kScreenRows && image.cursorColumn >= 0 &&
                           image.cursorColumn < kScreenColumns;
  const int shape = image.cursorSize >= 50 ? 2 : 4;  // steady block or underline
  const bool cursorSame = gP.valid && old.cursorRow == image.cursorRow &&
                          old.cursorColumn == image.cursorColumn &&
                          old.cursorVisible == image.cursorVisible && shape == gP.cursorShape;
  if (s.empty() && cursorSame) return;
  if (s.empty()) s += "\x1b[?25l";
  if (cursorShown) {
    AppendMove(s, top + image.cursorRow, left + image.cursorColumn);
    if (shape != gP.cursorShape) {
      s += "\x1b[";
      AppendNumber(s, shape);
      s += " q";
      gP.cursorShape = shape;
    }
    s += "\x1b[?25h";
  }
}

void AppendTitle(std::string& s) {
  s += "\x1b]0;";
  for (char c : cp::Cp1252ToUtf8(gP.title)) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) s += c;  // nothing ends the OSC early
  }
  s += '\x07';
}

// In place of the screen, in the terminal's own colours, without a cursor.
void RenderNotice() {
  std::string& s = gP.out;
  s += "\x1b[?25l\x1b[0m\x1b[2J";
  gP.attr = -1;
  for (const TerminalLayout::Line& line : gP.layout.notice) {
    AppendMove(s, line.row, line.column);
    s += cp::Cp1252ToUtf8(line.text);
  }
}

// The image goes to the terminal, or is kept for when the terminal is large enough.
void PresentImage(const ScreenImage& image) {
  if (gP.layout.fits) {
    Render(image);
  } else if (!gP.valid) {
    RenderNotice();
  }
  Flush(gP.out);
  gP.shown = image;
  gP.valid = true;
  gP.haveImage = true;
  gP.lastPresentNs = NowNs();
}

}  // namespace

namespace term {
void Repaint() {
  if (!gP.active) return;
  TakeRepaintRequest();
  QuerySize();
  if (gP.haveImage) PresentImage(gP.shown);
}

bool ScreenHidden() { return gP.active && !gP.layout.fits; }
}  // namespace term

bool ConsoleStart() {
  if (gP.active) return true;
  term::InstallSignalHandlers();
  if (!term::EnterScreen()) return false;
  gP.active = true;
  const char* t = std::getenv("TERM");
  gP.linuxConsole = t && std::strcmp(t, "linux") == 0;
  QuerySize();
  if (!gP.title.empty()) {
    AppendTitle(gP.out);
    Flush(gP.out);
  }
  return true;
}

void ConsolePresent(const ScreenImage& image, bool force) {
  if (!gP.active) return;
  if (gP.valid && NowNs() - gP.lastPresentNs < kMinPresentGapNs) {
    // Keys already waiting are read without a wait, so the screen may wait too.
    if (!force || term::InputWaiting()) return;
  }
  if (term::TakeRepaintRequest()) QuerySize();  // resized or continued: everything again
  PresentImage(image);
}

void ConsoleSetTitle(std::string_view title) {
  gP.title = title;
  if (!gP.active) return;
  AppendTitle(gP.out);
  Flush(gP.out);
}

void ConsoleRestore() {
  gP.active = false;
  gP.valid = false;
  term::RestoreTerminal();
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO); }

}  // namespace plat
