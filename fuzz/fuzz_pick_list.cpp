// Arbitrary key sequences on a pick list of arbitrary size and height. Input: three
// setup bytes (first index, count, height and first row), then one key per byte.
// A drawer of its own keeps what each row shows, so the page can be checked after
// every move.
#include <array>

#include "chooser/pick_list.h"
#include "console/console.h"
#include "fuzz/editor_check.h"
#include "fuzz/fuzz_console.h"
#include "fuzz/fuzz_files.h"

namespace {

constexpr int kColumn = 78;
constexpr uint8_t kLine = 13, kBar = 4;

struct Shown {
  int index = 0;
  uint8_t color = 0;
};
std::array<Shown, 26> gRows;
int gFirst, gCount, gFirstRow, gHeight, gThumbRow;

void CheckingDrawer(int index, int row, uint8_t color) {
  FUZZ_CHECK(index >= gFirst && index <= gCount);
  FUZZ_CHECK(row >= gFirstRow && row < gFirstRow + gHeight);
  gRows[static_cast<size_t>(row)] = {index, color};
  if (color == kBar) {
    DrawScrollThumb(kColumn, gFirstRow, gHeight, gFirst, gCount, index, gThumbRow);
    FUZZ_CHECK(gThumbRow >= gFirstRow && gThumbRow < gFirstRow + gHeight);
  }
}

void CheckView(const PickListView& v) {
  FUZZ_CHECK(gFirst <= v.Top && v.Top <= v.Cursor && v.Cursor <= v.Bottom && v.Bottom <= gCount);
  FUZZ_CHECK(v.Bottom == std::min(v.Top + gHeight - 1, gCount));
  FUZZ_CHECK(v.CursorRow == gFirstRow + v.Cursor - v.Top);
  // Every visible row shows its item, the bar only on the cursor's row.
  for (int i = v.Top; i <= v.Bottom; ++i) {
    const Shown& s = gRows[static_cast<size_t>(gFirstRow + i - v.Top)];
    FUZZ_CHECK(s.index == i);
    FUZZ_CHECK(s.color == (i == v.Cursor ? kBar : kLine));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static const PickLineDrawer draw = CheckingDrawer;
  fuzzedit::StartConsole();

  fuzzfiles::Reader in{data, size};
  const uint8_t a = in.Byte(), b = in.Byte(), c = in.Byte();
  gFirst = a % 3;
  gCount = gFirst + b % 120;  // never empty: an empty list takes no moves
  gHeight = 1 + c % 20;
  gFirstRow = 2 + (c / 20) % (25 - gHeight);
  gRows.fill({});

  PickListView view;
  view.Cursor = view.Top = gFirst;
  view.Bottom = std::min(gFirst + gHeight - 1, gCount);
  view.CursorRow = static_cast<uint8_t>(gFirstRow);
  gThumbRow = gFirstRow;
  ClearScrollTrack(kColumn, gFirstRow, gHeight, gFirst, gCount);
  DrawPageFromTop(view.Cursor, view.Top, view.Bottom, gFirst, gCount, gFirstRow, gHeight, kLine,
                  kBar, draw);
  CheckView(view);

  static constexpr int kKeys[] = {ExtUp, ExtDown, ExtPgUp, ExtPgDn, ExtCtrlPgUp, ExtCtrlPgDn,
                                  KeyEnter, 0};
  while (in.size > 0) {
    const uint8_t k = in.Byte();
    const int key = (k & 0x80) ? k & 0x7F : kKeys[k % 8];
    HandleListKey(key, view, gFirst, gCount, gFirstRow, gHeight, kColumn, kLine, kBar, draw);
    CheckView(view);
  }
  return 0;
}
