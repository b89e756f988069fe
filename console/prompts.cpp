// prompts.cpp - one key code per read, the hot keys, the key-state indicators on
// row 1, the saved screen state around prompts, the two small prompts and the message
// box.
#include <algorithm>

#include "base/texts.h"
#include "console/console.h"

// The extended code that starts a capture. HotKeyOff disables it, and it holds that value for as
// long as the hook runs.
uint8_t CaptureHotKey = ExtShiftF10;
std::function<void()> CaptureHook;
KeyStateFlags KeyStates;

namespace {

constexpr uint8_t kInactiveColor = ColorDarkGreyOnRed;
constexpr size_t kMaxText = 80;

ScreenState gKeyStatesState;  // ShowKeyStates keeps its own

void WriteIndicator(std::string_view name, int column, bool on) {
  WriteAt(name, column, 1, on ? AlertColor : kInactiveColor, 0);
}

}  // namespace

// True means the code was the hot key and is used up, even when no hook is set; callers then must
// not treat it as input.
bool ServeCaptureHotKey(uint8_t extended) {
  if (extended != CaptureHotKey || CaptureHotKey == HotKeyOff) return false;
  // Puts the key back on every way out, also when the hook throws.
  struct HotKeyBack {
    uint8_t key = CaptureHotKey;
    ~HotKeyBack() { CaptureHotKey = key; }
  } back;
  // The hook may wait for keys itself; with the key off, a second press there fails the test above
  // and cannot start a nested capture.
  CaptureHotKey = HotKeyOff;
  if (CaptureHook) CaptureHook();
  return true;
}

// An extended key takes two calls: the first returns 0, the next its code.
uint8_t ReadKey() {
  int scanCode = 0;
  int code = ReadKeyCode(scanCode);
  // A pending extended code is no new key event: the indicators are still right.
  if (scanCode != 0) ShowKeyStates();
  return static_cast<uint8_t>(code);
}

// Plain and extended codes are looked up in the same set. A swallowed extended key leaves c at 0,
// so the wait goes on unless the set allows 0.
uint8_t ReadKeyFrom(const KeySet& allowed) {
  for (;;) {
    uint8_t c = ReadKey();
    if (c == 0) {
      uint8_t e = ReadKey();
      // F1 and Ctrl+F10 are swallowed everywhere.
      if (e != ExtF1 && e != ExtCtrlF10 && !ServeCaptureHotKey(e)) c = e;
    }
    if (allowed[c]) return c;
  }
}

uint8_t ReadExitKeyAt(int column, int row, const KeySet& exitKeys) {
  int size = 0;
  bool visible = false;
  GetCursorShape(size, visible);
  // A column or row of 0 or less means there is no place to show, so the cursor is hidden during
  // the wait.
  if (column > 0 && row > 0) {
    GotoXY(column, row);
    SetCursorSize(BigCursorSize, true);
  } else {
    HideCursor();
  }
  const uint8_t k = ReadKeyFrom(exitKeys);
  SetCursorShape(size, visible);
  return k;
}

void ShowKeyStates() {
  KeyStates.capsLock = (ModifierFlags & ModCapsLock) != 0;
  KeyStates.numLock = (ModifierFlags & ModNumLock) != 0;
  KeyStates.shift = (ModifierFlags & ModShift) != 0;
  KeyStates.ctrl = (ModifierFlags & ModCtrl) != 0;
  KeyStates.leftAlt = (ModifierFlags & ModLeftAlt) != 0;

  // Saving also opens the window to the whole screen, so column 69 of row 1 is absolute even while
  // a box is open.
  SaveScreenState(gKeyStatesState);
  SetColorCode(TitleColor);
  GotoXY(69, 1);
  ClrEol();
  // WriteAt falls back to NormalColor; the gaps between the indicators keep TitleColor.
  WriteIndicator("INS", 69, EditorMode.insert);
  WriteIndicator("CAPS", 73, KeyStates.capsLock);
  WriteIndicator("NUM", 78, KeyStates.numLock);
  SetColorCode(TitleColor);
  RestoreScreenState(gKeyStatesState);
}

void SaveScreenState(ScreenState& state) {
  GetCursorShape(state.cursorSize, state.cursorVisible);
  // WhereX and WhereY count from the window's corner, so they are read before the window is reset:
  // absolute column 12 in a window starting at column 10 is kept as 3.
  state.column = static_cast<uint8_t>(WhereX());
  state.row = static_cast<uint8_t>(WhereY());
  state.attribute = TextAttribute();
  state.windowMin = WindowMin;
  state.windowMax = WindowMax;
  WindowMin = 0;
  WindowMax = WholeScreenMax;
}

void RestoreScreenState(const ScreenState& state) {
  // The window comes back before GotoXY, which adds its corner to the saved position: 3 becomes
  // column 12 again.
  WindowMin = state.windowMin;
  WindowMax = state.windowMax;
  SetTextAttribute(state.attribute);
  GotoXY(state.column, state.row);
  SetCursorShape(state.cursorSize, state.cursorVisible);
}

void SetCursorSize(int size, bool visible) { SetCursorShape(size, visible); }

void WaitForEnterPrompt(int column, int row, uint8_t color) {
  // The right edge is column + 20, so 59 keeps it at 79, on the screen.
  column = std::min(column, 59);
  ScreenState state;
  SaveScreenState(state);
  OpenBox(column, row, column + 20, row, "", "", color, false, false, 0);
  SetCursorSize(BigCursorSize, true);
  GotoXY(2, 1);
  WriteConsoleBytes(ToConsoleText(Text(Tx::PressEnter)));
  ReadKeyFrom(KeysOf({KeyEnter}));
  CloseBox();
  RestoreScreenState(state);
}

bool AskYesNo(std::string_view question, int column, int row, uint8_t color) {
  question = question.substr(0, std::min(question.size(), kMaxText));
  int n = static_cast<int>(question.size());
  ScreenState state;
  SaveScreenState(state);
  // The box grows leftwards from column: 10 characters at column 57 span 42 to 57, which is n + 6
  // columns.
  OpenBox(column - n - 5, row, column, row, "", "", color, false, false, 0);
  GotoXY(1, 1);
  WriteConsoleBytes(ToConsoleText(question));
  WriteConsoleBytes(ToConsoleText(Text(Tx::YesNo)));
  GotoXY(n + 6, 1);
  SetCursorSize(BigCursorSize, true);
  uint8_t k = ReadKeyFrom(KeysOf({KeyEnter, KeyEsc, 'J', 'N', 'Y', 'j', 'n', 'y'}));
  // Folds the letters to upper case; Enter and Esc pass unchanged and so count as no.
  if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 32);
  CloseBox();
  RestoreScreenState(state);
  return k == 'J' || k == 'Y';
}

void ShowMessageBox(int column, int row, std::string_view message) {
  std::string text(message.substr(0, std::min(message.size(), kMaxText)));
  ScreenState state;
  SaveScreenState(state);
  while (text.size() < 20) text = ' ' + text + ' ';
  // Measured after the padding, which adds two blanks per round: 17 characters end as 21.
  int length = static_cast<int>(text.size());
  OpenBox(column, row, column + length + 3, row + 4, "", " " + std::string(Text(Tx::PressEnter)),
          AlertColor, true, true, 1);
  SetColorCode(AlertColor);
  GotoXY(2, 2);
  WriteConsoleBytes(ToConsoleText(text));
  ReadKeyFrom(KeysOf({KeyEnter}));
  CloseBox();
  RestoreScreenState(state);
}
