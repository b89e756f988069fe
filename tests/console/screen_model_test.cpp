/*
 * Checks the console's cell model on the in-memory platform: window, cursor, clearing, raw text
 * output, cursor shape and presenting. Two coordinate systems meet here: GotoXY and WhereX count
 * from 1 inside the window, while ScreenCharAt, ScreenAttrAt and Glyphs count from 1 on the whole
 * screen. The fields of Screen() count from 0. Most window tests use columns 5 to 20 and rows 3 to
 * 10, so a relative position becomes absolute by adding 4 and 2.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/memory/memory_console.h"
#include "screen_test_util.h"

using namespace screen_test;

namespace {

class ScreenModel : public ::testing::Test {
 protected:
  void SetUp() override { ResetScreen(); }
};

// Each word holds the row in its high byte and the column in its low byte, both from 0: column 20,
// row 10 becomes 0x0913, and 80, 25 becomes 0x184F.
TEST_F(ScreenModel, SetWindowPacksBothWordsAndHomesTheCursor) {
  SetWindow(5, 3, 20, 10);
  EXPECT_EQ(WindowMin, 0x0204);
  EXPECT_EQ(WindowMax, 0x0913);
  EXPECT_EQ(Screen().cursorColumn, 4);
  EXPECT_EQ(Screen().cursorRow, 2);
  SetWindow(1, 1, 80, 25);
  EXPECT_EQ(WindowMin, 0);
  EXPECT_EQ(WindowMax, 0x184F);
}

// Only the left and top edges limit the target. Column 30 lies outside the 16-column window but
// still gives 4 + 30 = 34, and WhereX reports 30 again.
TEST_F(ScreenModel, GotoXYIsRelativeToTheWindowAndNotClamped) {
  struct Case {
    const char* what;
    int column, row;
    int absColumn, absRow;
  } cases[] = {
      {"zero means the window's edge", 0, 0, 5, 3},
      {"negative too", -4, -1, 5, 3},
      {"inside", 3, 2, 7, 4},
      {"right of the window", 30, 1, 34, 3},
      {"below the window", 1, 20, 5, 22},
  };
  for (const Case& c : cases) {
    SetWindow(5, 3, 20, 10);
    GotoXY(c.column, c.row);
    EXPECT_EQ(Screen().cursorColumn + 1, c.absColumn) << c.what;
    EXPECT_EQ(Screen().cursorRow + 1, c.absRow) << c.what;
    EXPECT_EQ(WhereX(), c.absColumn - 4) << c.what;
    EXPECT_EQ(WhereY(), c.absRow - 2) << c.what;
  }
}

// A target off the screen is dropped as a whole: 77, 1 has a valid row, yet the cursor stays in
// row 2.
TEST_F(ScreenModel, GotoXYOutsideTheScreenKeepsTheCursor) {
  SetWindow(5, 3, 20, 10);
  GotoXY(3, 2);
  GotoXY(77, 1);  // absolute column 81
  GotoXY(1, 24);  // absolute row 26
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(ScreenModel, ClrEolClearsToTheWindowEdgeWithoutMovingTheCursor) {
  // Must run before the window is narrowed, because it places its rows with GotoXY, which is
  // relative to the window. The pattern has only letters, so a blank in a filled cell means it was
  // cleared.
  FillPattern();
  SetWindow(5, 3, 20, 10);
  GotoXY(5, 2);
  SetTextAttribute(0x1E);
  ClrEol();
  // Relative 5, 2 is column 9, row 4, and the window ends at column 20, which makes 12 cells.
  // Columns 8 and 21 are the neighbours that must keep their letters.
  EXPECT_EQ(Glyphs(9, 4, 12), std::u16string(12, u' '));
  EXPECT_TRUE(AllAttr(9, 4, 12, 0x1E));
  EXPECT_NE(ScreenCharAt(8, 4), u' ');
  EXPECT_NE(ScreenCharAt(21, 4), u' ');
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 2);

  GotoXY(30, 3);  // right of the window: nothing to clear
  ClrEol();
  EXPECT_NE(ScreenCharAt(34, 5), u' ');
}

TEST_F(ScreenModel, ClrScrFillsOnlyTheWindowAndHomesTheCursor) {
  FillPattern();
  SetWindow(5, 3, 20, 10);
  SetTextAttribute(0x47);
  GotoXY(7, 7);
  ClrScr();
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  // Checks all 16 columns of each window row and the cells just left and right of it; the two
  // checks after the loop cover the rows above and below.
  for (int row = 3; row <= 10; ++row) {
    EXPECT_EQ(Glyphs(5, row, 16), std::u16string(16, u' ')) << row;
    EXPECT_TRUE(AllAttr(5, row, 16, 0x47)) << row;
    EXPECT_NE(ScreenCharAt(4, row), u' ');
    EXPECT_NE(ScreenCharAt(21, row), u' ');
  }
  EXPECT_NE(ScreenCharAt(5, 2), u' ');
  EXPECT_NE(ScreenCharAt(5, 11), u' ');
}

TEST_F(ScreenModel, TextStreamShowsTheConsoleGlyphs) {
  struct Case {
    unsigned char code;
    char16_t glyph;
  } cases[] = {
      {'A', u'A'},       {0xC4, u'\u2500'}, {0x81, u'\u00FC'}, {0x84, u'\u00E4'},
      {0xE1, u'\u00DF'}, {0xDA, u'\u250C'}, {0xB1, u'\u2592'}, {0xFF, u'\u00A0'},
      {4, u'\u2666'},    {16, u'\u25BA'},   {17, u'\u25C4'},   {24, u'\u2191'},
      {25, u'\u2193'},   {26, u'\u2192'},   {27, u'\u2190'},   {30, u'\u25B2'},
      {31, u'\u25BC'},   {1, u'\u263A'},    {20, u'\u00B6'},   {127, u'\u2302'},
  };
  for (const Case& c : cases) {
    // Goes home for each code, as writing moves the cursor on. Codes below 32 in the table must
    // appear as glyphs and not act as control characters.
    GotoXY(1, 1);
    char b = static_cast<char>(c.code);
    WriteConsoleBytes(std::string_view(&b, 1));
    EXPECT_EQ(ScreenCharAt(1, 1), c.glyph) << int(c.code);
    EXPECT_EQ(Cp850Glyph(c.code), c.glyph) << int(c.code);
  }
}

TEST_F(ScreenModel, TextStreamIgnoresTheWindowAndWrapsAtColumn80) {
  SetWindow(5, 3, 20, 10);
  GotoXY(74, 2);  // absolute column 78, row 4
  SetTextAttribute(0x1B);
  WriteConsoleBytes("abcde");
  // Three characters fit in columns 78 to 80, and the other two go to columns 1 and 2 of row 5,
  // left of the window. The cursor then stands in column 3, row 5, which is 2 and 4 counted from
  // 0.
  EXPECT_EQ(Glyphs(78, 4, 3), u"abc");
  EXPECT_EQ(Glyphs(1, 5, 2), u"de");
  EXPECT_TRUE(AllAttr(78, 4, 3, 0x1B));
  EXPECT_EQ(Screen().cursorColumn, 2);
  EXPECT_EQ(Screen().cursorRow, 4);
}

TEST_F(ScreenModel, NothingPastTheLastCellAndNoScroll) {
  FillPattern();
  plat::ScreenImage before = Screen();
  // Two cells are left, so X and Y fit while Z and W are dropped. A scroll or a wrap to the top
  // would change one of the 24 rows compared below.
  GotoXY(79, 25);
  WriteConsoleBytes("XYZW");
  EXPECT_EQ(Glyphs(79, 25, 2), u"XY");
  for (int row = 0; row < 24; ++row)
    for (int col = 0; col < 80; ++col)
      EXPECT_EQ(Screen().cells[row][col], before.cells[row][col]) << row << ',' << col;
  // Placing the cursor again ends the dropped state.
  GotoXY(1, 25);
  WriteConsoleBytes("Q");
  EXPECT_EQ(ScreenCharAt(1, 25), u'Q');
}

TEST_F(ScreenModel, PutCharAtSetsOneCellAndKeepsTheCursor) {
  GotoXY(3, 3);
  PutCharAt(80, 25, u'\u2518', 0x70);
  PutCharAt(81, 1, u'x', 0x70);  // off the screen: ignored
  PutCharAt(0, 1, u'x', 0x70);
  EXPECT_EQ(ScreenCharAt(80, 25), u'\u2518');
  EXPECT_EQ(ScreenAttrAt(80, 25), 0x70);
  EXPECT_EQ(WhereX(), 3);
  // Reads off the screen are answered too, with a blank glyph and attribute 0.
  EXPECT_EQ(ScreenCharAt(0, 1), u' ');
  EXPECT_EQ(ScreenAttrAt(81, 1), 0);
}

TEST_F(ScreenModel, CursorShapeRefusesSizesOutside1To100) {
  // The refused calls also pass false, which shows that a bad size discards the whole call,
  // visibility included.
  SetCursorShape(99, true);
  SetCursorShape(0, false);
  SetCursorShape(101, false);
  int size = 0;
  bool visible = false;
  GetCursorShape(size, visible);
  EXPECT_EQ(size, 99);
  EXPECT_TRUE(visible);
  HideCursor();
  GetCursorShape(size, visible);
  EXPECT_EQ(size, 99);
  EXPECT_FALSE(visible);
}

TEST_F(ScreenModel, OnlyPresentNowForcesThePresenter) {
  WriteConsoleBytes("abc");
  ClrScr();
  EXPECT_EQ(plat::mem::ForcedPresents(), 0);
  PresentNow();
  EXPECT_EQ(plat::mem::ForcedPresents(), 1);
}

TEST_F(ScreenModel, InitTakesTheWholeScreenWithProcessedInputOff) {
  // Narrowed first, so that a ConsoleInit that left the window alone would fail the checks.
  SetWindow(5, 3, 20, 10);
  ConsoleInit();
  EXPECT_EQ(WindowMin, 0);
  EXPECT_EQ(WindowMax, 0x184F);
  EXPECT_FALSE(plat::mem::ProcessedInput());
  SetConsoleTitleText("Vorla-SQL");
  EXPECT_EQ(plat::mem::LastTitle(), "Vorla-SQL");
}

}  // namespace
