// console.h - the program's text-mode kit on the 80x25 console.
//
// Owns the screen model (cells, cursor, attribute, TextWindow), the key decoder state,
// the colour variables, the box stack and the hot key of the key waits. Positions are
// (column, row), 1-based. Texts are Windows-1252 and are translated to code page 850
// on their way to the screen.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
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

// ---- key codes
// Character codes of the keys the program names (what ReadKey returns first).
inline constexpr uint8_t
    KeyCtrlD = 4, KeyBackspace = 8, KeyEnter = 13, KeyCtrlS = 19, KeyCtrlU = 21,
    KeyCtrlZ = 26, KeyEsc = 27, KeyDeleteChar = 127;
// Extended codes of the PC keyboard BIOS (the code after a 0 from ReadKey).
inline constexpr uint8_t
    ExtF1 = 59, ExtF2 = 60, ExtHome = 71, ExtUp = 72, ExtPgUp = 73, ExtLeft = 75,
    ExtRight = 77, ExtEnd = 79, ExtDown = 80, ExtPgDn = 81, ExtInsert = 82, ExtDelete = 83,
    ExtShiftF1 = 84, ExtShiftF10 = 93, ExtCtrlF1 = 94, ExtCtrlF10 = 103, ExtAltF1 = 104,
    ExtCtrlPgDn = 118, ExtAlt1 = 120, ExtAlt0 = 129, ExtCtrlPgUp = 132, ExtF11 = 133,
    ExtF12 = 134, ExtCtrlDelete = 255;
// CaptureHotKey's value while no key starts a capture (Ctrl+Del stays an ordinary key).
constexpr uint8_t HotKeyOff = 255;

// ModifierFlags bits.
inline constexpr uint16_t
    ModRightAlt = 0x001, ModLeftAlt = 0x002, ModAlt = 0x004, ModRightCtrl = 0x008,
    ModLeftCtrl = 0x010, ModCtrl = 0x020, ModShift = 0x040, ModNumLock = 0x080,
    ModScrollLock = 0x100, ModCapsLock = 0x200, ModEnhanced = 0x400;

// ---- key decoder
struct EndOfInput {};  // thrown by ReadKeyCode when input has ended
extern uint16_t ModifierFlags;
// Returns the character code (0 announces an extended code on the next call) and the
// event's scan code (0 for a pending extended code). Throws EndOfInput.
int ReadKeyCode(int& scanCode);
void FlushKeyboard();
void SetProcessedInput(bool on);

// ---- colours and positioned output
// Colour codes by what they show (foreground on background; grey is light grey).
inline constexpr uint8_t
    ColorWhiteOnBlack = 0, ColorYellowOnBlue = 4, ColorLightCyanOnBlue = 5, ColorGreyOnRed = 6,
    ColorWhiteOnDarkGrey = 9, ColorYellowOnMagenta = 10, ColorBlueOnGrey = 11,
    ColorBlackOnGrey = 13, ColorWhiteOnDarkGrey15 = 15,  // the same attribute as code 9
    ColorGreyOnBlack = 20, ColorDarkGreyOnRed = 26;
// The whole 80x25 screen as WindowMax.
constexpr uint16_t WholeScreenMax = 0x184F;
extern uint8_t NormalColor;
extern uint8_t AlertColor;
extern uint8_t TitleColor;
void SetColorCode(uint8_t code);
std::string ToConsoleText(std::string_view text);
void WriteAt(std::string_view text, int column, int row, uint8_t color, int width);
void WriteNumberAt(int32_t value, int column, int row, uint8_t color, int width);
void WriteMarkAt(int column, int row);

// ---- keys and prompts
using KeySet = std::bitset<256>;  // key codes as ReadKeyFrom folds them into one byte
inline KeySet KeysOf(std::initializer_list<int> codes) {
  KeySet set;
  for (int c : codes) set.set(static_cast<size_t>(c & 0xFF));
  return set;
}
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
// The hot key of every key wait (ReadKeyFrom and the line editor): an extended code, or
// HotKeyOff. It runs CaptureHook, which the screen capture sets at start-up.
extern uint8_t CaptureHotKey;
extern std::function<void()> CaptureHook;
// The one way from a key wait to the capture: true when the extended code is the hot
// key; the hook has then run, with the hot key off so its own prompts start no second run.
bool ServeCaptureHotKey(uint8_t extended);
uint8_t ReadKey();
uint8_t ReadKeyFrom(const KeySet& allowed);
// One of exitKeys, with a big cursor at (column, row), or a hidden one when either is 0.
uint8_t ReadExitKeyAt(int column, int row, const KeySet& exitKeys);
void ShowKeyStates();
void SaveScreenState(ScreenState& state);
void RestoreScreenState(const ScreenState& state);
void SetCursorSize(int size, bool visible);
void WaitForEnterPrompt(int column, int row, uint8_t color);
bool AskYesNo(std::string_view question, int column, int row, uint8_t color);
// A framed box with the message and " Weiter mit <Enter> ", until Enter.
void ShowMessageBox(int column, int row, std::string_view message);

// ---- boxes
void OpenBox(int left, int top, int right, int bottom, std::string_view title,
             std::string_view footer, uint8_t color, bool framed, bool shadow,
             int shadowOffset);
void CloseBox();
void CloseBoxesDownTo(int n);
int OpenBoxCount();

// ---- line editor
// The editor's mode for the whole run: the program hands in its start values, Insert
// toggles it, and the title bar's INS shows it.
struct EditorModeRecord {
  bool insert = true;
  int normalCursorSize = 25;  // the cursor in insert mode, percent of the cell
};
extern EditorModeRecord EditorMode;
struct EditOptions {
  int column = 1, row = 1;  // the field, in the current window
  uint8_t color = ColorWhiteOnBlack;
  int width = 80;  // cells; the text never grows beyond 80 characters
  KeySet exitKeys;  // keys that end the edit besides Enter
  // The proposal shows in the colour code above color, and a typed first key replaces it.
  bool replaceOnFirstKey = true;
};
struct EditResult {
  std::string text;        // at most 80 characters, trailing blanks removed
  uint8_t key = KeyEnter;  // Enter or the exit key that ended the edit
};
EditResult EditLineAt(std::string_view text, const EditOptions& options);

// ---- screen capture
// Module start (with the other text-interface start-up): makes CaptureScreen the hot
// key's hook. A call, not a static initialiser: CaptureHook has dynamic initialisation.
void InitScreenCapture();
// The number the capture proposes, and where the number after a taken one goes (the
// program keeps it for the next run; it may throw IoError, which the capture reports).
// Without a keeper the numbers count on for this run only.
void SetCaptureNumbering(uint16_t next, std::function<void(uint16_t next)> keep);
void CaptureScreen();
std::string ReadScreenLine(int firstColumn, int lastColumn, int row);
