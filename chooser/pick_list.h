// pick_list.h - a vertically scrolling list in a fixed area of the text window: a
// cursor bar, line and page moves, jumps to both ends and a one-column scroll bar whose
// thumb moves in half-character steps.
//
// The list knows nothing about its items: every line is drawn by the line drawer
// registered for the current ListKind (1 = the folder chooser). The caller keeps the
// PickListView and passes the fixed values (first index, count, rows, colours) with
// every call.
#pragma once

#include <cstdint>

struct PickListView {
  int Cursor = 1;         // item under the cursor bar
  int Top = 1;            // item on the first visible row
  int Bottom = 1;         // item on the last visible row
  uint8_t CursorRow = 1;  // window row of the cursor bar
};

// Module state, read by the line drawers.
extern int ListKind;       // selects the line drawer; 1 = folder chooser
extern int FirstIndex;     // index of the first item
extern int ItemCount;      // Count - FirstIndex + 1
extern int DrawIndex;      // item to draw
extern int DrawRow;        // window row to draw it at
extern uint8_t DrawColor;  // BarColor for the cursor item, else LineColor
extern uint8_t LineColor;
extern uint8_t BarColor;
extern int ThumbRow;       // row of the thumb last drawn; 0 = none

// A line drawer draws item DrawIndex on row DrawRow in DrawColor; when DrawColor equals
// BarColor it draws the cursor line and also calls DrawScrollThumb for that item.
using PickLineDrawer = void (*)();
// Kinds without a drawer draw nothing; registering nullptr removes one.
void RegisterPickLineDrawer(int kind, PickLineDrawer drawer);

void DrawPickLine();
void ClearScrollTrack(int column, int firstRow, int height, int first, int count);
void DrawScrollThumb(int column, int firstRow, int height, int itemCount, int index,
                     int& thumbRow);
void DrawPageFromTop(int cursor, int top, int bottom, int first, int count, int firstRow,
                     int height, uint8_t lineColor, uint8_t barColor);
void DrawPageFromBottom(int cursor, int top, int bottom, int first, int count, int firstRow,
                        int height, uint8_t lineColor, uint8_t barColor);

// Extended key codes: Up 72, Down 80, PgUp 73, PgDn 81, Ctrl+PgUp 132, Ctrl+PgDn 118;
// any other key does nothing.
void HandleListKey(int key, PickListView& view, int first, int count, int firstRow,
                   int height, int column, uint8_t lineColor, uint8_t barColor);
