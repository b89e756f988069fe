// line_editor.cpp - editing one short text in a field of the screen: insert and
// overwrite mode, cursor keys, deletions, restore of the proposal, exit keys and the
// screen-capture hot key.
#include <algorithm>
#include <string>

#include "base/short_text.h"
#include "console/console.h"
#include "settings/settings.h"

bool ReplaceOnFirstKey = true;
KeySet EditExitKeys;
uint8_t LastEditKey = 0;

namespace {

constexpr size_t kMaxText = 80;
constexpr uint16_t kShiftHeld = 0x040;  // ModifierFlags bit
constexpr uint8_t kHotKeyOff = 255;

// Primary and alternate codes; codes below 32 and extended codes share one range.
enum : uint8_t {
  kEnter = 13,
  kRight = 77,
  kCtrlD = 4,
  kLeft = 75,
  kCtrlS = 19,
  kInsert = 82,
  kDelete = 83,
  kBackspace = 8,
  kHome = 71,
  kEnd = 79,
  kCtrlZ = 26,
  kCtrlU = 21,
};

bool IsTypedCharacter(uint8_t k) {
  return k == kCtrlU || (k >= 32 && k != 127 && k != 255);
}

// One edit; a capture started from the hot key runs a second, nested one.
struct Edit {
  std::string text;
  std::string original;  // the proposal as passed, for Ctrl+Z
  int column, row, width;
  int pos = 1;
  bool overwrite = false;

  int Length() const { return static_cast<int>(text.size()); }
  static bool UserWantsOverwrite() { return !Settings.InsertMode; }

  void SetCursor() const {
    SetCursorSize(overwrite && width > 1 ? BigCursorSize : Settings.CursorNormalLines, true);
  }

  // Only the field's own cells are ever written: a text longer than the field (after
  // Ctrl+Z) shows its first width characters.
  void WriteClipped(std::string_view s, int blanks) const {
    const int shown = std::min(static_cast<int>(s.size()), width);
    blanks = std::min(blanks, width - shown);
    std::string out = ToConsoleText(s.substr(0, shown));
    if (blanks > 0) out.append(static_cast<size_t>(blanks), ' ');
    GotoXY(column, row);
    WriteConsoleBytes(out);
  }
  void DrawField() const { WriteClipped(text, width); }
  // After a deletion: one blank wipes the freed cell.
  void Redraw() const { WriteClipped(text, 1); }

  void SyncMode() {
    if (Length() >= width && !overwrite) {
      overwrite = true;
      SetCursor();
    } else if (Length() < width && overwrite != UserWantsOverwrite()) {
      overwrite = UserWantsOverwrite();
      SetCursor();
    }
  }

  void Type(uint8_t c) {
    WriteConsoleBytes(ToConsoleText(std::string(1, static_cast<char>(c))));
    const size_t at = static_cast<size_t>(pos - 1);
    if (pos <= Length()) {
      if (overwrite) {
        text[at] = static_cast<char>(c);
      } else {
        text.insert(at, 1, static_cast<char>(c));
        if (text.size() > kMaxText) text.resize(kMaxText);
        DrawField();
      }
    } else {
      text.resize(at, ' ');
      text += static_cast<char>(c);
    }
    if (pos < width) ++pos;
  }

  // Returns true when the key ends the edit.
  bool EditingKey(uint8_t k) {
    if (k == kEnter || EditExitKeys[k]) {
      LastEditKey = k;
      return true;
    }
    switch (k) {
      case kRight:
      case kCtrlD:
        if (pos < width) ++pos;
        break;
      case kLeft:
      case kCtrlS:
        if (pos > 1) --pos;
        break;
      case kBackspace:
        if (pos > 1 && pos <= Length() + 1) {
          text.erase(static_cast<size_t>(pos - 2), 1);
          --pos;
          Redraw();
        } else if (pos > 1) {
          --pos;
        }
        break;
      case kHome:
        pos = 1;
        break;
      case kEnd:
        pos = std::min(Length() + 1, width);
        break;
      case kDelete:
        if (ModifierFlags & kShiftHeld) {
          if (pos - 1 < Length()) text.resize(static_cast<size_t>(pos - 1));
          GotoXY(column + pos - 1, row);
          WriteConsoleBytes(std::string(static_cast<size_t>(width - pos + 1), ' '));
        } else if (pos <= Length()) {
          text.erase(static_cast<size_t>(pos - 1), 1);
          Redraw();
        }
        break;
      case kInsert:
        Settings.InsertMode = !Settings.InsertMode;
        ShowKeyStates();
        if (Length() < width) overwrite = UserWantsOverwrite();
        SetCursor();
        break;
      case kCtrlZ:
        if (!original.empty()) {
          text = original;
          DrawField();
          pos = 1;
        }
        break;
      default:
        if (k == CaptureHotKey && CaptureHotKey != kHotKeyOff) CaptureScreen();
        break;
    }
    return false;
  }
};

}  // namespace

std::string EditLineAt(std::string_view text, int column, int row, uint8_t color, int width) {
  Edit e;
  // The text never grows beyond 80 characters, so neither does the field.
  e.width = std::clamp(width, 1, static_cast<int>(kMaxText));
  e.column = column;
  e.row = row;
  e.original = std::string(text.substr(0, kMaxText));
  int shapeSize = 0;
  bool shapeVisible = true;
  GetCursorShape(shapeSize, shapeVisible);
  ShowKeyStates();
  e.overwrite = Edit::UserWantsOverwrite();
  e.SetCursor();
  SetColorCode(ReplaceOnFirstKey ? static_cast<uint8_t>(color + 1) : color);
  e.text = e.original.substr(0, static_cast<size_t>(e.width));
  e.DrawField();

  bool firstKey = true;
  for (;;) {
    e.SyncMode();
    GotoXY(column + e.pos - 1, row);
    uint8_t k = ReadKey();
    if (firstKey && ReplaceOnFirstKey) {
      if (IsTypedCharacter(k)) e.text.clear();
      SetColorCode(color);
      e.DrawField();
      GotoXY(column + e.pos - 1, row);
    }
    firstKey = false;
    if (IsTypedCharacter(k)) {
      e.Type(k);
    } else if (k < 32) {
      if (k == 0) k = ReadKey();
      if (e.EditingKey(k)) break;
    }
    // 127 and 255 mean nothing here.
  }

  SetColorCode(NormalColor);
  SetCursorShape(shapeSize, shapeVisible);
  std::string result = TrimRightText(e.text);
  if (result.size() > kMaxText) result.resize(kMaxText);
  return result;
}
