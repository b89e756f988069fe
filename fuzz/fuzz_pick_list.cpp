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

constexpr int kKind = 77;
constexpr int kColumn = 78;
constexpr uint8_t kLine = 13, kBar = 4;

struct Shown {
  int index = 0;
  uint8_t color = 0;
};
std::array<Shown, 26> gRows;
int gFirst, gCount, gFirstRow, gHeight;

void CheckingDrawer() {
  FUZZ_CHECK(DrawIndex >= gFirst && DrawIndex <= gCount);
  FUZZ_CHECK(DrawRow >= gFirstRow && DrawRow < gFirstRow + gHeight);
  gRows[static_cast<size_t>(DrawRow)] = {DrawIndex, DrawColor};
  if (DrawColor == BarColor) {
    DrawScrollThumb(kColumn, gFirstRow, gHeight, ItemCount, DrawIndex, ThumbRow);
    FUZZ_CHECK(ThumbRow >= gFirstRow && ThumbRow < gFirstRow + gHeight);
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
  static const bool registered = (RegisterPickLineDrawer(kKind, CheckingDrawer), true);
  (void)registered;
  fuzzedit::StartConsole();

  fuzzfiles::Reader in{data, size};
  const uint8_t a = in.Byte(), b = in.Byte(), c = in.Byte();
  gFirst = a % 3;
  gCount = gFirst + b % 120;  // never empty: an empty list takes no moves
  gHeight = 1 + c % 20;
  gFirstRow = 2 + (c / 20) % (25 - gHeight);
  gRows.fill({});

  ListKind = kKind;
  BarColor = kBar;
  LineColor = kLine;
  PickListView view;
  view.Cursor = view.Top = gFirst;
  view.Bottom = std::min(gFirst + gHeight - 1, gCount);
  view.CursorRow = static_cast<uint8_t>(gFirstRow);
  ThumbRow = gFirstRow;
  ClearScrollTrack(kColumn, gFirstRow, gHeight, gFirst, gCount);
  DrawPageFromTop(view.Cursor, view.Top, view.Bottom, gFirst, gCount, gFirstRow, gHeight, kLine,
                  kBar);
  CheckView(view);

  static constexpr int kKeys[] = {72, 80, 73, 81, 132, 118, 13, 0};
  while (in.size > 0) {
    const uint8_t k = in.Byte();
    const int key = (k & 0x80) ? k & 0x7F : kKeys[k % 8];
    HandleListKey(key, view, gFirst, gCount, gFirstRow, gHeight, kColumn, kLine, kBar);
    CheckView(view);
  }
  ListKind = 0;
  return 0;
}
