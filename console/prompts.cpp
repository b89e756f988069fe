// prompts.cpp - one key code per read, the hot keys, the key-state indicators on
// row 1, the saved screen state around prompts and the two small prompts.
#include <algorithm>

#include "console/console.h"
#include "settings/settings.h"

uint8_t CaptureHotKey = 93;
std::function<void()> CaptureHook;
KeyStateFlags KeyStates;

namespace {

constexpr uint8_t kInactiveColor = 26;
constexpr uint8_t kCaptureOff = 255;

ScreenState gKeyStatesState;  // ShowKeyStates keeps its own

void WriteIndicator(std::string_view name, int column, bool on) {
  WriteAt(name, column, 1, on ? AlertColor : kInactiveColor, 0);
}

}  // namespace

uint8_t ReadKey() {
  int scanCode = 0;
  int code = ReadKeyCode(scanCode);
  // A pending extended code is no new key event: the indicators are still right.
  if (scanCode != 0) ShowKeyStates();
  return static_cast<uint8_t>(code);
}

uint8_t ReadKeyFrom(const KeySet& allowed) {
  for (;;) {
    uint8_t c = ReadKey();
    if (c == 0) {
      uint8_t e = ReadKey();
      if (e == 59 || e == 103) {
        // F1 and Ctrl+F10 are swallowed everywhere.
      } else if (e == CaptureHotKey && CaptureHotKey != kCaptureOff) {
        if (CaptureHook) CaptureHook();
      } else {
        c = e;
      }
    }
    if (allowed[c]) return c;
  }
}

uint8_t ReadExitKeyAt(int column, int row) {
  int size = 0;
  bool visible = false;
  GetCursorShape(size, visible);
  if (column > 0 && row > 0) {
    GotoXY(column, row);
    SetCursorSize(BigCursorSize, true);
  } else {
    HideCursor();
  }
  LastEditKey = 0;
  uint8_t k = ReadKeyFrom(EditExitKeys);
  if (k != 0) LastEditKey = k;
  SetCursorShape(size, visible);
  return LastEditKey;
}

void ShowKeyStates() {
  KeyStates.capsLock = (ModifierFlags & 0x200) != 0;
  KeyStates.numLock = (ModifierFlags & 0x080) != 0;
  KeyStates.shift = (ModifierFlags & 0x040) != 0;
  KeyStates.ctrl = (ModifierFlags & 0x020) != 0;
  KeyStates.leftAlt = (ModifierFlags & 0x002) != 0;

  SaveScreenState(gKeyStatesState);
  SetColorCode(TitleColor);
  GotoXY(69, 1);
  ClrEol();
  // WriteAt falls back to NormalColor; the gaps between the indicators keep TitleColor.
  WriteIndicator("INS", 69, Settings.InsertMode);
  WriteIndicator("CAPS", 73, KeyStates.capsLock);
  WriteIndicator("NUM", 78, KeyStates.numLock);
  SetColorCode(TitleColor);
  RestoreScreenState(gKeyStatesState);
}

void SaveScreenState(ScreenState& state) {
  GetCursorShape(state.cursorSize, state.cursorVisible);
  state.column = static_cast<uint8_t>(WhereX());
  state.row = static_cast<uint8_t>(WhereY());
  state.attribute = TextAttribute();
  state.windowMin = WindowMin;
  state.windowMax = WindowMax;
  WindowMin = 0;
  WindowMax = 0x184F;
}

void RestoreScreenState(const ScreenState& state) {
  WindowMin = state.windowMin;
  WindowMax = state.windowMax;
  SetTextAttribute(state.attribute);
  GotoXY(state.column, state.row);
  SetCursorShape(state.cursorSize, state.cursorVisible);
}

void SetCursorSize(int size, bool visible) { SetCursorShape(size, visible); }

void WaitForEnterPrompt(int column, int row, uint8_t color) {
  column = std::min(column, 59);
  ScreenState state;
  SaveScreenState(state);
  OpenBox(column, row, column + 20, row, "", "", color, false, false, 0);
  SetCursorSize(BigCursorSize, true);
  GotoXY(2, 1);
  WriteConsoleBytes("Weiter mit <Enter> ");
  KeySet enter;
  enter.set(13);
  ReadKeyFrom(enter);
  CloseBox();
  RestoreScreenState(state);
}

bool AskYesNo(std::string_view question, int column, int row, uint8_t color) {
  question = question.substr(0, std::min<size_t>(question.size(), 80));
  int n = static_cast<int>(question.size());
  ScreenState state;
  SaveScreenState(state);
  OpenBox(column - n - 5, row, column, row, "", "", color, false, false, 0);
  GotoXY(1, 1);
  WriteConsoleBytes(ToConsoleText(question));
  WriteConsoleBytes(" J/N");
  GotoXY(n + 6, 1);
  SetCursorSize(BigCursorSize, true);
  KeySet answers;
  for (unsigned char k : std::string_view("\r\x1bJNYjny")) answers.set(k);
  uint8_t k = ReadKeyFrom(answers);
  if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 32);
  CloseBox();
  RestoreScreenState(state);
  return k == 'J' || k == 'Y';
}
