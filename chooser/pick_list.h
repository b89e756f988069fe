// pick_list.h - a vertically scrolling list in a fixed area of the text window: a
// cursor bar, line and page moves, jumps to both ends and a one-column scroll bar whose
// thumb moves in half-character steps.
//
// The list knows nothing about its items: the caller's line drawer draws every line.
// The caller keeps the PickListView and passes the fixed values (first index, count,
// rows, colours, the drawer) with every call.
#pragma once

#include <cstdint>
#include <functional>

struct PickListView {
  int Cursor = 1;         // item under the cursor bar
  int Top = 1;            // item on the first visible row
  int Bottom = 1;         // item on the last visible row
  uint8_t CursorRow = 1;  // window row of the cursor bar
};

// Draws item index on window row in colour: the bar colour exactly for the cursor line,
// whose drawer also calls DrawScrollThumb for that item.
using PickLineDrawer = std::function<void(int index, int row, uint8_t color)>;

// Blanks the track beside the visible rows (none for an empty list).
void ClearScrollTrack(int column, int firstRow, int height, int first, int count);
// The thumb for item index of the items first..count; thumbRow is the row of the thumb
// last drawn (0 = none), whose cell is blanked when the thumb moves.
void DrawScrollThumb(int column, int firstRow, int height, int first, int count, int index,
                     int& thumbRow);
void DrawPageFromTop(int cursor, int top, int bottom, int first, int count, int firstRow,
                     int height, uint8_t lineColor, uint8_t barColor, const PickLineDrawer& draw);
void DrawPageFromBottom(int cursor, int top, int bottom, int first, int count, int firstRow,
                        int height, uint8_t lineColor, uint8_t barColor,
                        const PickLineDrawer& draw);

// Extended key codes: Up, Down, PgUp, PgDn, Ctrl+PgUp, Ctrl+PgDn; any other key does
// nothing.
void HandleListKey(int key, PickListView& view, int first, int count, int firstRow,
                   int height, int column, uint8_t lineColor, uint8_t barColor,
                   const PickLineDrawer& draw);
