/*
 * Tests pop-up boxes on the in-memory console: frame, captions, shadow, text window and the
 * restoring of what lay beneath. Most tests put known content on the screen, open boxes, and
 * compare cells before, during and after. Open boxes form a stack kept by the console code, so
 * closing goes from the newest to the oldest and each close brings back the screen and cursor
 * state from before its box. Coordinates passed to the calls start at 1, while the cells of a
 * screen image start at 0.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "platform/memory/memory_console.h"
#include "screen_test_util.h"

using namespace screen_test;
namespace mem = plat::mem;

namespace {

class Boxes : public ::testing::Test {
 protected:
  void SetUp() override { ResetScreen(); }
  // The hook can hold references to a test's local variables and must go before the next test
  // runs. Boxes a test left open are closed too, since the stack outlives the fixture object.
  void TearDown() override {
    CaptureHook = nullptr;
    CloseBoxesDownTo(0);
  }
};

TEST_F(Boxes, MessageBoxLayoutAndRestore) {
  Where where = PrepareCaller();
  plat::ScreenImage before = Screen();
  std::optional<plat::ScreenImage> shot;
  CaptureHook = [&] { shot = Screen(); };
  // The message box waits for keys, so they are all queued before the call. Shift+F10 runs the
  // hook while the box is on screen, the "a" does not close it, and Enter does.
  mem::PushKey(plat::VkF10, 0, plat::ShiftPressed);  // Shift+F10: look at the screen while it waits
  mem::PushText("a");
  mem::PushKey(13, 13);
  ShowMessageBox(10, 5, "Fehler");
  // Has to be an ASSERT, because the lambdas below dereference the image.
  ASSERT_TRUE(shot);

  auto glyphs = [&](int column, int row, int count) {
    std::u16string out;
    for (int c = column; c < column + count; ++c) out += shot->cells[row - 1][c - 1].glyph;
    return out;
  };
  auto attr = [&](int column, int row) { return shot->cells[row - 1][column - 1].attr; };
  EXPECT_EQ(glyphs(10, 5, 24), u"┌──────────────────────┐");
  EXPECT_EQ(glyphs(10, 6, 24), u"│                      │");
  // The inner width is 22, so the 6 letters get (22 - 6) / 2 = 8 blanks on either side.
  EXPECT_EQ(glyphs(10, 7, 24), u"│        Fehler        │");
  EXPECT_EQ(glyphs(10, 9, 24), u"└─ Weiter mit <Enter> ─┘");
  for (int row = 5; row <= 9; ++row)
    for (int column = 10; column <= 33; ++column) EXPECT_EQ(attr(column, row), 0x47);
  // Shadow: row 10 from column 11 to 33, columns 34 and 35 from row 6 to 10, each cell
  // keeping its character.
  for (int column = 11; column <= 33; ++column) {
    EXPECT_EQ(attr(column, 10), 0x08) << column;
    EXPECT_EQ(glyphs(column, 10, 1)[0], before.cells[9][column - 1].glyph);
  }
  for (int row = 6; row <= 10; ++row) {
    EXPECT_EQ(attr(34, row), 0x08) << row;
    EXPECT_EQ(attr(35, row), 0x08) << row;
    EXPECT_EQ(glyphs(35, row, 1)[0], before.cells[row - 1][34].glyph);
  }
  // The shadow is shifted by one row and one column, so the cells just below the left edge and
  // right of the top row stay clear, and it ends after two columns.
  EXPECT_NE(attr(10, 10), 0x08);
  EXPECT_NE(attr(34, 5), 0x08);
  EXPECT_NE(attr(36, 7), 0x08);

  for (int r = 1; r < 25; ++r)  // row 1 holds the indicators the 'a' redrew
    for (int c = 0; c < 80; ++c) EXPECT_EQ(Screen().cells[r][c], before.cells[r][c]);
  EXPECT_EQ(Now(), where);
  EXPECT_EQ(OpenBoxCount(), 0);
}

TEST_F(Boxes, FramedBoxLeavesTheCursorInsideTheTopLeftCorner) {
  OpenBox(10, 5, 40, 15, "", "", 4, true, false, 0);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(Screen().cursorColumn, 10);
  EXPECT_EQ(Screen().cursorRow, 5);
  // The high byte is the row and the low byte the column, both from 0: 0x050A is column 11, row 6,
  // just inside the frame. The maximum 0x0E27 is column 40, row 15, the box's own corner.
  EXPECT_EQ(WindowMin, 0x050A);
  EXPECT_EQ(WindowMax, 0x0E27);
  EXPECT_EQ(TextAttribute(), 0x1E);
}

TEST_F(Boxes, CaptionsAreCentredWithTheOddRestToTheRight) {
  // The inner width is 8, so "abc" leaves 5 cells, 2 on the left and 3 on the right. The lower
  // caption has 14 characters and loses its last 6.
  OpenBox(1, 1, 10, 3, "abc", "\xE4\xF6\xFC\xDF" "abcdefghij", 0, true, false, 0);
  EXPECT_EQ(Glyphs(1, 1, 10), u"┌──abc───┐");
  EXPECT_EQ(Glyphs(1, 3, 10), u"└äöüßabcd┘");  // cut to the inner width
}

TEST_F(Boxes, NoShadowBeyondTheScreenEdges) {
  FillPattern();
  plat::ScreenImage before = Screen();
  // The box touches the right and bottom edges, so its shadow would fall on column 81 and row 26.
  // No cell outside the box may change, for example by wrapping round to another row.
  OpenBox(70, 20, 80, 25, "", "", 4, false, true, 1);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      bool inside = r >= 19 && c >= 69;
      if (!inside) {
        EXPECT_EQ(Screen().cells[r][c], before.cells[r][c]) << r << ',' << c;
      }
    }
  CloseBox();
  EXPECT_TRUE(SameCells(Screen(), before));
}

TEST_F(Boxes, RightEdgeAndBottomAreClamped) {
  FillPattern();
  plat::ScreenImage before = Screen();
  OpenBox(75, 22, 90, 30, "", "", 4, true, true, 5);
  // Column 90 and row 30 become 80 and 25, which are 0x4F and 0x18 counted from 0.
  EXPECT_EQ(WindowMax, 0x184F);
  EXPECT_EQ(ScreenCharAt(80, 25), u'┘');
  CloseBox();
  EXPECT_TRUE(SameCells(Screen(), before));
}

TEST_F(Boxes, SavedAreaKeepsLatin1AndDrawingCharactersOnly) {
  PutCharAt(5, 5, u'ä', 0x1E);
  PutCharAt(6, 5, u'┌', 0x2F);
  PutCharAt(7, 5, u'▒', 0x3A);
  PutCharAt(8, 5, u'►', 0x4B);
  PutCharAt(9, 5, u'\t', 0x5C);  // a control code goes back through the stream
  OpenBox(1, 1, 20, 10, "", "", 0, true, true, 1);
  CloseBox();
  // The shade and the arrow come back as blanks, and the tab, code 9, as the circle that code has
  // in the PC character set. The colours are kept in all of these cells.
  EXPECT_EQ(Glyphs(5, 5, 5), u"ä┌ ►\u25CB");
  EXPECT_EQ(ScreenAttrAt(5, 5), 0x1E);
  EXPECT_EQ(ScreenAttrAt(6, 5), 0x2F);
  EXPECT_EQ(ScreenAttrAt(7, 5), 0x3A);
  EXPECT_EQ(ScreenAttrAt(8, 5), 0x4B);
}

TEST_F(Boxes, ShadowOverAnotherFrameStaysAFrame) {
  PutCharAt(21, 6, u'│', 0x1E);
  PutCharAt(21, 7, u'\u03A9', 0x1E);  // no code-page-850 glyph
  PutCharAt(21, 8, u'\u20AC', 0x1E);  // Windows-1252 only
  PutCharAt(21, 9, u'ü', 0x1E);
  // The box ends at column 20, so column 21 is the first shadow column, from row 6 down.
  OpenBox(5, 5, 20, 10, "", "", 0, true, true, 1);
  EXPECT_EQ(Glyphs(21, 6, 1), u"│");
  EXPECT_EQ(Glyphs(21, 7, 1), u"?");
  EXPECT_EQ(Glyphs(21, 8, 1), u"?");
  EXPECT_EQ(Glyphs(21, 9, 1), u"ü");
  EXPECT_EQ(ScreenAttrAt(21, 6), 0x08);
  CloseBox();
  std::u16string column21;
  for (int row = 6; row <= 9; ++row) column21 += ScreenCharAt(21, row);
  // Characters outside the code page show as "?" under the shadow but are blanks after closing, so
  // the restore does not bring them back.
  EXPECT_EQ(column21, u"│  ü");
}

TEST_F(Boxes, NestedBoxesRestoreInTurn) {
  Where outerWhere = PrepareCaller();
  plat::ScreenImage outerBefore = Screen();

  OpenBox(10, 5, 40, 15, "Eins", "", 4, true, true, 1);
  WriteAt("inner text", 3, 3, 2, 0);
  // Colour and cursor are moved off the values OpenBox set, so the comparison after closing proves
  // that the state at the second opening returns, not the first box's initial one.
  SetTextAttribute(0x5E);
  GotoXY(5, 6);
  plat::ScreenImage innerBefore = Screen();
  Where innerWhere = Now();

  OpenBox(30, 10, 70, 20, "Zwei", "", 6, true, true, 1);
  EXPECT_EQ(OpenBoxCount(), 2);
  WriteAt("deep", 1, 1, 0, 0);
  CloseBox();
  EXPECT_TRUE(SameCells(Screen(), innerBefore));
  EXPECT_EQ(Now(), innerWhere);
  CloseBox();
  EXPECT_TRUE(SameCells(Screen(), outerBefore));
  EXPECT_EQ(Now(), outerWhere);
  EXPECT_EQ(OpenBoxCount(), 0);
}

TEST_F(Boxes, AnEleventhBoxIsIgnored) {
  FillPattern();
  plat::ScreenImage before = Screen();
  for (int i = 0; i < 11; ++i) OpenBox(1 + i, 1 + i, 30 + i, 10 + i, "", "", 4, true, true, 1);
  EXPECT_EQ(OpenBoxCount(), 10);
  // Going from 10 to 9 shows that the ignored call left no entry on the stack. Had it painted
  // anyway, its cells would remain after the last close and the comparison below would fail.
  CloseBox();
  EXPECT_EQ(OpenBoxCount(), 9);
  CloseBoxesDownTo(0);
  EXPECT_TRUE(SameCells(Screen(), before));
  CloseBox();  // none open: nothing happens
  EXPECT_TRUE(SameCells(Screen(), before));
  EXPECT_EQ(OpenBoxCount(), 0);
}

}  // namespace
