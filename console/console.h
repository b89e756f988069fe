// console.h - the program's text-mode kit on the 80x25 console.
//
// Owns the screen model (cells, cursor, attribute, TextWindow), the key decoder state,
// the colour variables, the box stack and the line editor's globals. Positions are
// (column, row), 1-based. Texts are Windows-1252 and are translated to code page 850
// on their way to the screen.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

// ---- device layer: screen model, window, cursor
extern uint16_t WindowMin;  // (top-1) << 8 | (left-1)
extern uint16_t WindowMax;  // (bottom-1) << 8 | (right-1)
void ConsoleInit();         // module start-up: take over the console
void SetWindow(int left, int top, int right, int bottom);
void GotoXY(int column, int row);
int WhereX();
int WhereY();
void ClrScr();
void ClrEol();
void SetTextAttribute(uint8_t attribute);
uint8_t TextAttribute();
char16_t ScreenCharAt(int column, int row);
uint8_t ScreenAttrAt(int column, int row);
void PutCharAt(int column, int row, char16_t character, uint8_t attribute);
void GetCursorShape(int& size, bool& visible);
void SetCursorShape(int size, bool visible);
void HideCursor();
void SetConsoleTitleText(std::string_view text);
// Writes code-page-850 codes at the cursor in the current attribute.
void WriteConsoleBytes(std::string_view cp850);
// The glyph the console shows for a code-page-850 code.
char16_t Cp850Glyph(uint8_t code);
// The model as the presenter sees it (tests read it too).
const plat::ScreenImage& Screen();
// Shows the model now (before a key wait and before long silent work).
void PresentNow();

// ---- key decoder
struct EndOfInput {};  // thrown by ReadKeyCode when input has ended
extern uint16_t ModifierFlags;
// Returns the character code (0 announces an extended code on the next call) and the
// event's scan code (0 for a pending extended code). Throws EndOfInput.
int ReadKeyCode(int& scanCode);
void FlushKeyboard();
void SetProcessedInput(bool on);

// ---- colours and positioned output
extern uint8_t NormalColor;
extern uint8_t AlertColor;
extern uint8_t TitleColor;
void SetColorCode(uint8_t code);
std::string ToConsoleText(std::string_view text);
void WriteAt(std::string_view text, int column, int row, uint8_t color, int width);
void WriteNumberAt(int32_t value, int column, int row, uint8_t color, int width);
void WriteMarkAt(int column, int row);

// ---- keys and prompts
using KeySet = std::bitset<256>;
struct ScreenState {
  uint16_t windowMin = 0, windowMax = 0;
  uint8_t column = 1, row = 1;
  int cursorSize = 25;
  bool cursorVisible = true;
  uint8_t attribute = 0;
};
constexpr int BigCursorSize = 99;
// Refreshed by ShowKeyStates; Caps Lock and Num Lock as the last key event reported them.
struct KeyStateFlags {
  bool capsLock = false, numLock = false, shift = false, ctrl = false, leftAlt = false;
};
extern KeyStateFlags KeyStates;
extern uint8_t CaptureHotKey;
extern std::function<void()> CaptureHook;  // set by the screen capture
uint8_t ReadKey();
uint8_t ReadKeyFrom(const KeySet& allowed);
uint8_t ReadExitKeyAt(int column, int row);
void ShowKeyStates();
void SaveScreenState(ScreenState& state);
void RestoreScreenState(const ScreenState& state);
void SetCursorSize(int size, bool visible);
void WaitForEnterPrompt(int column, int row, uint8_t color);
bool AskYesNo(std::string_view question, int column, int row, uint8_t color);

// ---- boxes
void OpenBox(int left, int top, int right, int bottom, std::string_view title,
             std::string_view footer, uint8_t color, bool framed, bool shadow,
             int shadowOffset);
void CloseBox();
void CloseBoxesDownTo(int n);
int OpenBoxCount();
void ShowMessageBox(int column, int row, std::string_view message);

// ---- line editor
extern bool ReplaceOnFirstKey;
extern KeySet EditExitKeys;
extern uint8_t LastEditKey;
std::string EditLineAt(std::string_view text, int column, int row, uint8_t color, int width);

// ---- screen capture
// Module start (with the other text-interface start-up): hooks CaptureScreen into
// ReadKeyFrom. A call, not a static initialiser: CaptureHook has dynamic initialisation.
void InitScreenCapture();
void CaptureScreen();
std::string ReadScreenLine(int firstColumn, int lastColumn, int row);
