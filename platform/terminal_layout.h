// terminal_layout.h - where the 80x25 screen stands in a terminal of any size.
//
// A pure decision: the terminal's size in, the screen's offset or the notice out. A
// terminal of at least 80x25 shows the screen centred; a smaller one shows a notice that
// asks for a larger window, wrapped to the width and cut to the height.
#pragma once

#include <string>
#include <vector>

namespace plat {

struct TerminalLayout {
  struct Line {
    int row = 0, column = 0;  // 0-based terminal position of the line's first character
    std::string text;         // Windows-1252: one byte, one column
  };
  bool fits = false;       // the screen is shown
  int top = 0, left = 0;   // terminal position of the screen's first cell (fits)
  std::vector<Line> notice;  // in place of the screen (not fits)
};

TerminalLayout LayOutTerminal(int columns, int rows);

}  // namespace plat
