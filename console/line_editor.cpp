// line_editor.cpp - editing one short text in a field of the screen: insert and
// overwrite mode, cursor keys, deletions, restore of the proposal, exit keys and the
// screen-capture hot key.
#include <algorithm>
#include <string>

#include "base/short_text.h"
#include "console/console.h"

EditorModeRecord EditorMode;

namespace {

constexpr size_t kMaxText = 80;
constexpr uint8_t kLastTypedCode = 254;

// Ctrl+U types its code; 127 and 255 mean nothing here.
bool IsTypedCharacter(uint8_t k) {
  return k == KeyCtrlU || (k >= ' ' && k != KeyDeleteChar && k <= kLastTypedCode);
}

// One edit; a capture started from the hot key runs a second, nested one.
struct Edit {
  std::string text;
  std::string original;  // the proposal as passed, for Ctrl+Z
  int column, row, width;
  const KeySet* exitKeys;
  uint8_t endKey = KeyEnter;
  int pos = 1;
  bool overwrite = false;

  int Length() const { return static_cast<int>(text.size()); }
  static bool UserWantsOverwrite() { return !EditorMode.insert; }

  void SetCursor() const {
    SetCursorSize(overwrite && width > 1 ? BigCursorSize : EditorMode.normalCursorSize, true);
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
    // Codes below 32 and extended codes share one range here.
    if (k == KeyEnter || (*exitKeys)[k]) {
      endKey = k;
      return true;
    }
    switch (k) {
      case ExtRight:
      case KeyCtrlD:
        if (pos < width) ++pos;
        break;
      case ExtLeft:
      case KeyCtrlS:
        if (pos > 1) --pos;
        break;
      case KeyBackspace:
        if (pos > 1 && pos <= Length() + 1) {
          text.erase(static_cast<size_t>(pos - 2), 1);
          --pos;
          Redraw();
        } else if (pos > 1) {
          --pos;
        }
        break;
      case ExtHome:
        pos = 1;
        break;
      case ExtEnd:
        pos = std::min(Length() + 1, width);
        break;
      case ExtDelete:
        if (ModifierFlags & ModShift) {
          if (pos - 1 < Length()) text.resize(static_cast<size_t>(pos - 1));
          GotoXY(column + pos - 1, row);
          WriteConsoleBytes(std::string(static_cast<size_t>(width - pos + 1), ' '));
        } else if (pos <= Length()) {
          text.erase(static_cast<size_t>(pos - 1), 1);
          Redraw();
        }
        break;
      case ExtInsert:
        EditorMode.insert = !EditorMode.insert;
        ShowKeyStates();
        if (Length() < width) overwrite = UserWantsOverwrite();
        SetCursor();
        break;
      case KeyCtrlZ:
        if (!original.empty()) {
          text = original;
          DrawField();
          pos = 1;
        }
        break;
      default:
        ServeCaptureHotKey(k);
        break;
    }
    return false;
  }
};

}  // namespace

EditResult EditLineAt(std::string_view text, const EditOptions& options) {
  const int column = options.column, row = options.row;
  const uint8_t color = options.color;
  Edit e;
  // The text never grows beyond 80 characters, so neither does the field.
  e.width = std::clamp(options.width, 1, static_cast<int>(kMaxText));
  e.column = column;
  e.row = row;
  e.exitKeys = &options.exitKeys;
  e.original = std::string(text.substr(0, kMaxText));
  int shapeSize = 0;
  bool shapeVisible = true;
  GetCursorShape(shapeSize, shapeVisible);
  ShowKeyStates();
  e.overwrite = Edit::UserWantsOverwrite();
  e.SetCursor();
  SetColorCode(options.replaceOnFirstKey ? static_cast<uint8_t>(color + 1) : color);
  e.text = e.original.substr(0, static_cast<size_t>(e.width));
  e.DrawField();

  bool firstKey = true;
  for (;;) {
    e.SyncMode();
    GotoXY(column + e.pos - 1, row);
    uint8_t k = ReadKey();
    if (firstKey && options.replaceOnFirstKey) {
      if (IsTypedCharacter(k)) e.text.clear();
      SetColorCode(color);
      e.DrawField();
      GotoXY(column + e.pos - 1, row);
    }
    firstKey = false;
    if (IsTypedCharacter(k)) {
      e.Type(k);
    } else if (k < ' ') {
      if (k == 0) k = ReadKey();
      if (e.EditingKey(k)) break;
    }
  }

  SetColorCode(NormalColor);
  SetCursorShape(shapeSize, shapeVisible);
  EditResult result{TrimRightText(e.text), e.endKey};
  if (result.text.size() > kMaxText) result.text.resize(kMaxText);
  return result;
}
