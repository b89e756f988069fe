// terminal_layout.cpp - the screen centred, or the notice for a terminal too small.
#include "platform/terminal_layout.h"

#include <algorithm>
#include <string_view>

#include "platform/platform.h"

namespace plat {
namespace {

// Greedy word wrap; a word longer than the width is cut into pieces of the width.
std::vector<std::string> Wrap(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = std::min(text.find(' ', pos), text.size());
    std::string_view word = text.substr(pos, end - pos);
    // Passes the end after the last word; repeated spaces give empty words, which add nothing.
    pos = end + 1;
    while (!word.empty()) {
      const size_t need = line.empty() ? word.size() : line.size() + 1 + word.size();
      if (need <= width) {
        if (!line.empty()) line += ' ';
        line += word;
        word = {};
      } else if (!line.empty()) {
        lines.push_back(std::move(line));
        // A moved-from string's content is unspecified; the word is retried on the emptied line.
        line.clear();
      } else {
        // Needs a width above 0, or the word never shrinks and the loop never ends.
        lines.emplace_back(word.substr(0, width));
        word.remove_prefix(width);
      }
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

TerminalLayout LayOutTerminal(int columns, int rows) {
  TerminalLayout layout;
  if (columns >= kScreenColumns && rows >= kScreenRows) {
    layout.fits = true;
    // An odd spare row goes below: 28 rows give top 1, leaving 2 under the screen.
    layout.top = (rows - kScreenRows) / 2;
    layout.left = (columns - kScreenColumns) / 2;
    return layout;
  }
  if (columns <= 0 || rows <= 0) return layout;
  // The literals are split because a hex escape would swallow the 2 and 5, or the e, that follow.
  const std::string text = "Bitte das Fenster auf mindestens 80\xD7" "25 Zeichen vergr\xF6\xDF" "ern (jetzt " +
                           std::to_string(columns) + "\xD7" + std::to_string(rows) + ")";
  std::vector<std::string> lines = Wrap(text, static_cast<size_t>(columns));
  // The first lines are kept, and top below cannot go negative.
  if (lines.size() > static_cast<size_t>(rows)) lines.resize(static_cast<size_t>(rows));
  const int top = (rows - static_cast<int>(lines.size())) / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    // No line is wider than columns, so this is never negative; the size is read before the move.
    const int column = (columns - static_cast<int>(lines[i].size())) / 2;
    layout.notice.push_back({top + static_cast<int>(i), column, std::move(lines[i])});
  }
  return layout;
}

}  // namespace plat
