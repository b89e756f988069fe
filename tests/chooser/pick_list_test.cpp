/*
 * Drives the pick list with key codes and checks both its view and what it paints. The fixture
 * opens a list as a caller would, and each key goes through HandleListKey, which updates the view
 * and calls back into a recording drawer. The drawer notes index and colour per screen row and
 * draws the scroll thumb along with the cursor line. Tests then compare the view, the recorded
 * rows and the thumb's row, either with fixed steps or with rules that must hold after each move.
 */
#include "chooser/pick_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "../console/screen_test_util.h"
#include "console/console.h"

namespace {

constexpr int kFirstRow = 2;
constexpr int kHeight = 20;
constexpr int kColumn = 78;
constexpr uint8_t kLine = 13;
constexpr uint8_t kBar = 4;
constexpr char16_t kFullBlock = u'\u2588', kUpperHalf = u'\u2580', kLowerHalf = u'\u2584';

enum Key {
  Up = ExtUp, Down = ExtDown, PgUp = ExtPgUp, PgDn = ExtPgDn, CtrlPgUp = ExtCtrlPgUp,
  CtrlPgDn = ExtCtrlPgDn
};

struct Drawn {
  int index;
  uint8_t color;
};

// What the recording drawer saw: every call, and the picture per row.
std::vector<Drawn> gCalls;
// Holds the latest drawing of each row and survives from key to key, so a row that should have
// been redrawn but was not shows up with its old index or colour.
std::map<int, Drawn> gRows;

class PickList : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_test::ResetScreen();
    gCalls.clear();
    gRows.clear();
  }

  // The caller's sequence of a list that opens.
  void Open(int count) {
    count_ = count;
    view_ = PickListView{1, 1, std::min(kHeight, count), static_cast<uint8_t>(kFirstRow)};
    thumbRow_ = kFirstRow;
    // The track has to be cleared before the page is drawn, because drawing the cursor line puts
    // the thumb on it; the other way round the thumb would be wiped out.
    ClearScrollTrack(kColumn, kFirstRow, kHeight, 1, count);
    DrawPageFromTop(view_.Cursor, view_.Top, view_.Bottom, 1, count, kFirstRow, kHeight, kLine,
                    kBar, draw_);
  }

  void Press(int key) {
    // Clearing first makes gCalls hold the drawing of this one key, which the tests count.
    gCalls.clear();
    HandleListKey(key, view_, 1, count_, kFirstRow, kHeight, kColumn, kLine, kBar, draw_);
  }

  // Records every line; the cursor line also draws the thumb.
  const PickLineDrawer draw_ = [this](int index, int row, uint8_t color) {
    gCalls.push_back({index, color});
    gRows[row] = {index, color};
    if (color == kBar) DrawScrollThumb(kColumn, kFirstRow, kHeight, 1, count_, index, thumbRow_);
  };

  // The invariants of the view, and the page on screen agreeing with it.
  void ExpectConsistent(const char* what) {
    const PickListView& v = view_;
    EXPECT_LE(1, v.Top) << what;
    EXPECT_LE(v.Top, v.Cursor) << what;
    EXPECT_LE(v.Cursor, v.Bottom) << what;
    EXPECT_LE(v.Bottom, count_) << what;
    // A page is full unless the list is shorter: with 45 items Top 26 gives Bottom 45, and Top
    // could not be 27.
    EXPECT_EQ(v.Bottom, std::min(v.Top + kHeight - 1, count_)) << what;
    EXPECT_EQ(v.CursorRow, kFirstRow + v.Cursor - v.Top) << what;
    for (int i = v.Top; i <= v.Bottom; ++i) {
      const Drawn& d = gRows[kFirstRow + i - v.Top];
      EXPECT_EQ(d.index, i) << what;
      EXPECT_EQ(d.color, i == v.Cursor ? kBar : kLine) << what << ", item " << i;
    }
    EXPECT_EQ(thumbRow_, ThumbRowFor(v.Cursor)) << what;
  }

  // Works out the thumb's row independently of the code under test. A list that fits the page has
  // the thumb beside the bar. A longer one spreads its items over 40 half rows, so item 1 is at
  // position 1 and the last at 40. Item 20 of 45 gives 19 * 39 / 44 = 16.84, rounded to 17, so
  // position 18 and row kFirstRow + 8.
  int ThumbRowFor(int item) const {
    if (count_ <= kHeight) return kFirstRow + item - 1;
    const double exact = (item - 1) * (2.0 * kHeight - 1) / (count_ - 1);
    const int pos = 1 + static_cast<int>(std::nearbyint(exact));  // ties to even
    return kFirstRow + (pos - 1) / 2;
  }

  PickListView view_;
  int count_ = 0;
  int thumbRow_ = 0;
};

// PgDn makes the old bottom line the new top, so 1-20 is followed by 20-39. The next page would
// run past 45 and is pulled back to 26-45, and on that last page the key moves just the bar to the
// end. PgUp mirrors this: the old top 26 becomes the bottom of 7-26.
TEST_F(PickList, PagingWalksFortyFiveItemsKeepingOneLineOfTheOldPage) {
  struct Step {
    int key;
    int top, bottom, cursor, cursorRow;
  } steps[] = {
      {PgDn, 20, 39, 20, 2},      {PgDn, 26, 45, 26, 2},      {PgDn, 26, 45, 45, 21},
      {PgDn, 26, 45, 45, 21},     {PgUp, 7, 26, 26, 21},      {PgUp, 1, 20, 20, 21},
      {PgUp, 1, 20, 1, 2},        {PgUp, 1, 20, 1, 2},        {CtrlPgDn, 26, 45, 45, 21},
      {CtrlPgUp, 1, 20, 1, 2},    {Down, 1, 20, 2, 3},        {Up, 1, 20, 1, 2},
  };
  Open(45);
  int n = 0;
  for (const Step& s : steps) {
    Press(s.key);
    const std::string what = "step " + std::to_string(++n);
    EXPECT_EQ(view_.Top, s.top) << what;
    EXPECT_EQ(view_.Bottom, s.bottom) << what;
    EXPECT_EQ(view_.Cursor, s.cursor) << what;
    EXPECT_EQ(view_.CursorRow, s.cursorRow) << what;
    ExpectConsistent(what.c_str());
  }
}

TEST_F(PickList, FiveItemsPageByMovingTheBarOnly) {
  Open(5);
  Press(PgDn);
  EXPECT_EQ(view_.Cursor, 5);
  EXPECT_EQ(view_.CursorRow, kFirstRow + 4);
  EXPECT_EQ(view_.Top, 1);
  // The two lines are the one the bar leaves, redrawn in the line colour, and the one it reaches.
  EXPECT_EQ(gCalls.size(), 2u) << "a move on the page redraws two lines";
  ExpectConsistent("PgDn");
  Press(PgUp);
  EXPECT_EQ(view_.Cursor, 1);
  EXPECT_EQ(view_.CursorRow, kFirstRow);
  ExpectConsistent("PgUp");
}

TEST_F(PickList, LineMovesScrollAtThePageEdges) {
  Open(45);
  // Nineteen moves take the bar from item 1 to item 20, the last row of the page, without
  // scrolling.
  for (int i = 0; i < 19; ++i) Press(Down);
  EXPECT_EQ(view_.CursorRow, kFirstRow + kHeight - 1);
  Press(Down);  // scrolls by one, the bar stays on the last row
  EXPECT_EQ(view_.Top, 2);
  EXPECT_EQ(view_.Cursor, 21);
  EXPECT_EQ(view_.CursorRow, kFirstRow + kHeight - 1);
  EXPECT_EQ(gCalls.size(), static_cast<size_t>(kHeight));
  ExpectConsistent("Down at the bottom");
  // Nineteen moves up lead from item 21 to item 2, the first row of the page that starts at 2; the
  // next one has to scroll.
  for (int i = 0; i < 19; ++i) Press(Up);
  Press(Up);  // on the first row with Top 2
  EXPECT_EQ(view_.Top, 1);
  EXPECT_EQ(view_.Cursor, 1);
  EXPECT_EQ(view_.CursorRow, kFirstRow);
  ExpectConsistent("Up at the top");
}

TEST_F(PickList, MovesPastTheEndsDoNothing) {
  struct Case {
    const char* what;
    int count;
    bool atLast;
    int key;
  } cases[] = {
      {"Up on item 1", 45, false, Up},
      {"Ctrl+PgUp on item 1", 45, false, CtrlPgUp},
      {"PgUp on item 1", 45, false, PgUp},
      {"Down on the last item", 45, true, Down},
      {"Ctrl+PgDn on the last item", 45, true, CtrlPgDn},
      {"PgDn on the last item", 45, true, PgDn},
      {"Down on the only item", 1, true, Down},
      {"a key without a move", 45, false, 'x'},
  };
  for (const Case& c : cases) {
    Open(c.count);
    if (c.atLast) Press(CtrlPgDn);
    const PickListView before = view_;
    Press(c.key);
    EXPECT_EQ(view_.Cursor, before.Cursor) << c.what;
    EXPECT_EQ(view_.Top, before.Top) << c.what;
    EXPECT_EQ(view_.CursorRow, before.CursorRow) << c.what;
    // The view staying put is not enough: a key without effect must not redraw anything either.
    EXPECT_TRUE(gCalls.empty()) << c.what;
  }
}

// Odd positions show the upper half block and even ones the lower. With 27 items each step is 39 /
// 26 = 1.5 half rows, so the last item lands on position 40, the lower half of the last row.
TEST_F(PickList, ThumbMovesInHalfRowsOnALongList) {
  struct Case {
    int item;
    int row;
    char16_t glyph;
  } cases[] = {
      {1, kFirstRow, kUpperHalf},
      {2, kFirstRow + 1, kUpperHalf},  // 1.5 rounds to 2: position 3
      {4, kFirstRow + 2, kUpperHalf},  // 4.5 rounds to 4: position 5
      {27, kFirstRow + 19, kLowerHalf},
  };
  Open(27);
  for (const Case& c : cases) {
    const int oldRow = thumbRow_;
    while (view_.Cursor < c.item) Press(Down);
    EXPECT_EQ(thumbRow_, c.row) << "item " << c.item;
    EXPECT_EQ(ScreenCharAt(kColumn, c.row), c.glyph) << "item " << c.item;
    EXPECT_EQ(ScreenAttrAt(kColumn, c.row), 0x8F) << "item " << c.item;
    // A thumb that moves to another row must leave a blank behind, or the track would show two
    // thumbs.
    if (oldRow != c.row) {
      EXPECT_EQ(ScreenCharAt(kColumn, oldRow), u' ') << "item " << c.item;
    }
  }
}

TEST_F(PickList, ShortListGetsAFullBlockBesideTheBar) {
  // Twenty items just fill the page, the longest list for which the thumb still follows the bar
  // row by row.
  Open(20);
  Press(CtrlPgDn);
  EXPECT_EQ(ScreenCharAt(kColumn, kFirstRow + 19), kFullBlock);
  EXPECT_EQ(ScreenCharAt(kColumn, kFirstRow), u' ');
  EXPECT_EQ(ScreenAttrAt(kColumn, kFirstRow), 0x8F) << "the track stays";
}

// Bottom starts at 0 here, below Cursor, so each key has to notice the empty list before it moves
// or draws.
TEST_F(PickList, EmptyListDrawsNoTrackNoThumbAndDoesNotMove) {
  const plat::ScreenImage before = Screen();
  Open(0);
  for (int key : {Down, Up, PgDn, PgUp, CtrlPgDn, CtrlPgUp}) Press(key);
  EXPECT_TRUE(screen_test::SameCells(before, Screen()));
  EXPECT_TRUE(gRows.empty());
  EXPECT_EQ(view_.Cursor, 1);
}

TEST_F(PickList, TrackIsClearedForAtMostTheVisibleRows) {
  Open(3);
  for (int row = kFirstRow; row < kFirstRow + 3; ++row)
    EXPECT_EQ(ScreenAttrAt(kColumn, row), 0x8F) << row;
  EXPECT_EQ(ScreenAttrAt(kColumn, kFirstRow + 3), 0x07);
  EXPECT_EQ(TextAttribute(), 0x0F) << "back to NormalColor";
}

// Long random key sequences on lists of many lengths keep the view and the screen in step.
TEST_F(PickList, RandomMovesKeepTheInvariants) {
  // The standard fixes the output of mt19937 for a given seed, and taking the remainder avoids
  // library-dependent distributions, so a failing run can be repeated exactly.
  const unsigned seed = 20261215;
  std::printf("pick list random moves: seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const int keys[] = {Up, Down, PgUp, PgDn, CtrlPgUp, CtrlPgDn};
  // The lengths cluster around one and two pages of 20, where clamping and the change from full to
  // half blocks take effect.
  for (int count : {1, 2, 19, 20, 21, 27, 39, 40, 41, 45, 200}) {
    Open(count);
    // Stops at the first failure, as one wrong view would otherwise be reported again by the moves
    // after it.
    for (int i = 0; i < 400 && !HasFailure(); ++i) {
      Press(keys[rng() % 6]);
      ExpectConsistent(("count " + std::to_string(count) + " move " + std::to_string(i)).c_str());
    }
  }
}

}  // namespace
