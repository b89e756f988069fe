// pick_list.cpp - cursor and page moves of the scrolling list, the scroll track and
// its half-block thumb.
#include "chooser/pick_list.h"

#include <algorithm>
#include <string>

#include "console/console.h"

namespace {

// Keeps a cursor bar and a page window over a list whose lines the caller's drawer paints.
// HandleListKey packs the fixed values into a Frame and passes it with the caller's view to one
// move, which updates the view and redraws. A move within the page repaints two lines; one that
// scrolls repaints the page. The moves rely on CursorRow being firstRow + Cursor - Top and keep it
// so, and they use count as the index of the last item.
constexpr uint8_t kTrackColor = ColorWhiteOnDarkGrey;
constexpr char kFullBlock = static_cast<char>(219);
constexpr char kUpperHalf = static_cast<char>(223);
constexpr char kLowerHalf = static_cast<char>(220);

// Fixed values of one call, so the moves read like their description.
struct Frame {
  int first, count, firstRow, height;
  uint8_t lineColor, barColor;
  const PickLineDrawer& draw;
};

void PageFromTop(const PickListView& v, const Frame& f) {
  DrawPageFromTop(v.Cursor, v.Top, v.Bottom, f.first, f.count, f.firstRow, f.height,
                  f.lineColor, f.barColor, f.draw);
}

void PageFromBottom(const PickListView& v, const Frame& f) {
  DrawPageFromBottom(v.Cursor, v.Top, v.Bottom, f.first, f.count, f.firstRow, f.height,
                     f.lineColor, f.barColor, f.draw);
}

// Moves the bar within the page: the old line loses it, the new one gets it.
void MoveBar(PickListView& v, const Frame& f, int cursor, int row) {
  f.draw(v.Cursor, v.CursorRow, f.lineColor);
  v.Cursor = cursor;
  v.CursorRow = static_cast<uint8_t>(row);
  f.draw(v.Cursor, v.CursorRow, f.barColor);
}

void GoToFirst(PickListView& v, const Frame& f) {
  if (v.Cursor == f.first) return;
  if (v.Top == f.first) {
    MoveBar(v, f, f.first, f.firstRow);
    return;
  }
  v.CursorRow = static_cast<uint8_t>(f.firstRow);
  v.Top = v.Cursor = f.first;
  v.Bottom = std::min(v.Top + f.height - 1, f.count);
  PageFromTop(v, f);
}

// When the last item is already on the page, only the bar moves. Otherwise the page is built back
// from the end: 50 items in 20 rows give Top 31 and Bottom 50.
void GoToLast(PickListView& v, const Frame& f) {
  if (v.Cursor == f.count) return;
  if (f.count <= v.Top + f.height - 1) {
    MoveBar(v, f, f.count, f.firstRow + f.count - v.Top);
    return;
  }
  v.CursorRow = static_cast<uint8_t>(f.firstRow + f.height - 1);
  v.Top = f.count - f.height + 1;
  v.Cursor = f.count;
  v.Bottom = f.count;
  PageFromBottom(v, f);
}

// On the first row the whole page slides by one and CursorRow stays. Top cannot pass the first
// item, because Cursor equals Top there and is still greater than first.
void CursorUp(PickListView& v, const Frame& f) {
  if (v.Cursor <= f.first) return;
  if (v.CursorRow == f.firstRow) {
    --v.Top;
    --v.Cursor;
    --v.Bottom;
    PageFromTop(v, f);
  } else {
    MoveBar(v, f, v.Cursor - 1, v.CursorRow - 1);
  }
}

void CursorDown(PickListView& v, const Frame& f) {
  if (v.Cursor >= f.count) return;
  if (v.CursorRow == f.firstRow + f.height - 1) {
    ++v.Top;
    ++v.Cursor;
    ++v.Bottom;
    PageFromBottom(v, f);
  } else {
    MoveBar(v, f, v.Cursor + 1, v.CursorRow + 1);
    v.Bottom = std::max(v.Bottom, v.Cursor);
  }
}

void PageBack(PickListView& v, const Frame& f) {
  if (v.Top == f.first) {
    if (v.Cursor > f.first) GoToFirst(v, f);
    return;
  }
  // A page step keeps one old line in view and stops at the first item: with 20 rows, Top goes 31,
  // 12, 1. Moving all three fields by the same step keeps CursorRow right without touching it.
  const int step = std::min(v.Top - f.first, f.height - 1);
  v.Cursor -= step;
  v.Top -= step;
  v.Bottom -= step;
  PageFromTop(v, f);
}

// Mirror of PageBack: with 50 items in 20 rows Bottom goes 20, 39, 50, and one more press puts the
// bar on the last item.
void PageForward(PickListView& v, const Frame& f) {
  if (v.Bottom == f.count) {
    if (v.Cursor < f.count) GoToLast(v, f);
    return;
  }
  const int step = std::min(f.count - v.Bottom, f.height - 1);
  v.Cursor += step;
  v.Top += step;
  v.Bottom += step;
  PageFromBottom(v, f);
}

}  // namespace

void ClearScrollTrack(int column, int firstRow, int height, int first, int count) {
  const int rows = std::min(height, count - first + 1);
  SetColorCode(kTrackColor);
  for (int i = 0; i < rows; ++i) {
    GotoXY(column, firstRow + i);
    WriteConsoleBytes(" ");
  }
  SetColorCode(NormalColor);
}

// A list that fits gets a full block beside its item. A longer one has two positions per row:
// index 50 of 100 in 20 rows gives 49 * 39 / 99, rounded to 19, so pos is 20 and the lower half of
// the tenth row is drawn. The first item lands on pos 1 and the last on pos 40.
void DrawScrollThumb(int column, int firstRow, int height, int first, int count, int index,
                     int& thumbRow) {
  const int n = count - first + 1;
  if (n < 1) return;
  const int rel = index - first + 1;
  int row;
  char glyph;
  if (n <= height) {
    row = firstRow + rel - 1;
    glyph = kFullBlock;
  } else {
    // (rel - 1) * (2 * height - 1) / (n - 1), rounded half to even: 2 * height positions.
    const int64_t num = static_cast<int64_t>(rel - 1) * (2 * height - 1);
    const int64_t den = n - 1;
    int64_t q = num / den;
    const int64_t twiceRest = 2 * (num % den);
    if (twiceRest > den || (twiceRest == den && q % 2 != 0)) ++q;
    const int64_t pos = std::max<int64_t>(1, 1 + q);
    row = firstRow + static_cast<int>((pos - 1) / 2);
    glyph = pos % 2 != 0 ? kUpperHalf : kLowerHalf;
  }
  SetColorCode(kTrackColor);
  // A thumb that stays in its row is simply overwritten; only a changed row leaves an old cell to
  // blank.
  if (row != thumbRow && thumbRow > 0) {
    GotoXY(column, thumbRow);
    WriteConsoleBytes(" ");
  }
  GotoXY(column, row);
  WriteConsoleBytes(std::string(1, glyph));
  thumbRow = row;
  SetColorCode(NormalColor);
}

void DrawPageFromTop(int cursor, int top, int /*bottom*/, int /*first*/, int count,
                     int firstRow, int height, uint8_t lineColor, uint8_t barColor,
                     const PickLineDrawer& draw) {
  const int last = std::min(top + height - 1, count);
  for (int i = top; i <= last; ++i) draw(i, firstRow + i - top, i == cursor ? barColor : lineColor);
}

// Draws upward, so after a scroll down the new bottom line is painted first.
void DrawPageFromBottom(int cursor, int top, int /*bottom*/, int /*first*/, int count,
                        int firstRow, int height, uint8_t lineColor, uint8_t barColor,
                        const PickLineDrawer& draw) {
  const int last = std::min(top + height - 1, count);
  for (int i = last; i >= top; --i) draw(i, firstRow + i - top, i == cursor ? barColor : lineColor);
}

void HandleListKey(int key, PickListView& view, int first, int count, int firstRow,
                   int height, int /*column*/, uint8_t lineColor, uint8_t barColor,
                   const PickLineDrawer& draw) {
  // The Frame refers to the caller's drawer without copying it, so it must not outlive this call.
  const Frame f{first, count, firstRow, height, lineColor, barColor, draw};
  if (count < first) return;  // an empty list has no item to move to
  switch (key) {
    case ExtUp: CursorUp(view, f); break;
    case ExtDown: CursorDown(view, f); break;
    case ExtPgUp: PageBack(view, f); break;
    case ExtPgDn: PageForward(view, f); break;
    case ExtCtrlPgUp: GoToFirst(view, f); break;
    case ExtCtrlPgDn: GoToLast(view, f); break;
    default: break;
  }
}
