// Where the screen stands in terminals of many sizes, and the notice in small ones.
#include "platform/terminal_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plat::LayOutTerminal;

const std::string kNoticeStart =
    "Bitte das Fenster auf mindestens 80\xD7" "25 Zeichen vergr\xF6\xDF" "ern (jetzt ";
const std::string kNotice80x24 = kNoticeStart + "80\xD7" "24)";

TEST(TerminalLayout, LargeEnoughTerminalsShowTheScreenCentred) {
  struct Case {
    int columns, rows, top, left;
  } cases[] = {
      {80, 25, 0, 0}, {120, 40, 7, 20}, {81, 26, 0, 0}, {200, 60, 17, 60}, {9999, 9999, 4987, 4959},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const plat::TerminalLayout l = LayOutTerminal(c.columns, c.rows);
    EXPECT_TRUE(l.fits);
    EXPECT_EQ(l.top, c.top);
    EXPECT_EQ(l.left, c.left);
    EXPECT_TRUE(l.notice.empty());
  }
}

TEST(TerminalLayout, OneLineShortOfTheScreenGivesTheNoticeWithTheSize) {
  const plat::TerminalLayout l = LayOutTerminal(80, 24);
  EXPECT_FALSE(l.fits);
  ASSERT_EQ(l.notice.size(), 1u);
  EXPECT_EQ(l.notice[0].text, kNotice80x24);
  EXPECT_EQ(l.notice[0].row, 11);
  EXPECT_EQ(l.notice[0].column, (80 - static_cast<int>(kNotice80x24.size())) / 2);
  EXPECT_FALSE(LayOutTerminal(79, 25).fits);
}

// Every size gives lines that stay inside the terminal, broken at blanks where a word
// fits, and that together read as the notice as far as the height allows.
TEST(TerminalLayout, NoticeIsWrappedToTheWidthAndCutToTheHeight) {
  struct Case {
    int columns, rows;
    std::vector<std::string> lines;  // empty: only the bounds are checked
  } cases[] = {
      {40, 10, {"Bitte das Fenster auf mindestens 80\xD7" "25", "Zeichen vergr\xF6\xDF" "ern (jetzt 40\xD7" "10)"}},
      {40, 1, {"Bitte das Fenster auf mindestens 80\xD7" "25"}},
      {1, 1, {"B"}},
      {5, 3, {"Bitte", "das", "Fenst"}},
      {79, 200, {}}, {1, 200, {}}, {12, 4, {}}, {300, 3, {}}, {0, 0, {}}, {-1, 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const plat::TerminalLayout l = LayOutTerminal(c.columns, c.rows);
    EXPECT_FALSE(l.fits);
    EXPECT_LE(static_cast<int>(l.notice.size()), std::max(c.rows, 0));
    std::string joined;
    int lastRow = -1;
    for (const auto& line : l.notice) {
      EXPECT_GT(line.row, lastRow);
      EXPECT_LT(line.row, c.rows);
      EXPECT_GE(line.column, 0);
      EXPECT_FALSE(line.text.empty());
      EXPECT_LE(line.column + static_cast<int>(line.text.size()), c.columns);
      lastRow = line.row;
      joined += line.text;
    }
    if (!c.lines.empty()) {
      ASSERT_EQ(l.notice.size(), c.lines.size());
      for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(l.notice[i].text, c.lines[i]);
    }
    if (c.rows >= 200 && c.columns > 0) {  // room for all: nothing lost but the blanks
      std::string all = kNoticeStart +
                        std::to_string(c.columns) + "\xD7" + std::to_string(c.rows) + ")";
      std::erase(all, ' ');
      std::erase(joined, ' ');
      EXPECT_EQ(joined, all);
    }
  }
}

}  // namespace
