// terminal_input.cpp - terminal bytes to Windows key events (see terminal_input.h).
#include "platform/terminal_input.h"

#include "platform/codepage.h"

namespace plat {
namespace {

// Parameter text of a sequence longer than this is no key we know.
constexpr size_t kMaxSequence = 16;

InputEvent Key(uint16_t vk, uint16_t scan, char16_t ch, uint32_t state) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Key;
  ev.key.keyDown = true;
  ev.key.repeatCount = 1;
  ev.key.virtualKey = vk;
  ev.key.scanCode = scan;
  ev.key.character = ch;
  ev.key.controlKeyState = state;
  return ev;
}

// Scan code of a letter key on the PC keyboard (rows Q..P, A..L, Z..M).
uint16_t LetterScan(char upper) {
  static constexpr std::string_view kRows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr uint16_t kFirst[3] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    const size_t i = kRows[r].find(upper);
    if (i != std::string_view::npos) return static_cast<uint16_t>(kFirst[r] + i);
  }
  return 0;
}

// Layout-dependent virtual key under which every other character travels.
constexpr uint16_t kOemKey = VkOem7;

// The key of one printable character; false when it has no key.
bool CharacterKey(char32_t cp, uint32_t state, InputEvent& ev) {
  if (cp >= 'a' && cp <= 'z') {
    const char upper = static_cast<char>(cp - 32);
    ev = Key(static_cast<uint16_t>(upper), LetterScan(upper), static_cast<char16_t>(cp), state);
  } else if (cp >= 'A' && cp <= 'Z') {
    ev = Key(static_cast<uint16_t>(cp), LetterScan(static_cast<char>(cp)),
             static_cast<char16_t>(cp), state | ShiftPressed);
  } else if (cp >= '0' && cp <= '9') {
    const uint16_t scan = cp == '0' ? 11 : static_cast<uint16_t>(cp - '0' + 1);
    ev = Key(static_cast<uint16_t>(cp), scan, static_cast<char16_t>(cp), state);
  } else if (cp == ' ') {
    ev = Key(VkSpace, 57, u' ', state);
  } else if (cp == 0x20AC) {
    // As a German keyboard gives it: AltGr (left Ctrl + right Alt) with E.
    ev = Key('E', 18, u'\u20AC', state | LeftCtrlPressed | RightAltPressed);
  } else if ((cp > 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xFF)) {
    ev = Key(kOemKey, 0, static_cast<char16_t>(cp), state);
  } else {
    return false;  // C1 controls and characters beyond Latin-1 have no key
  }
  return true;
}

// What a sequence's last byte (and, for "~" sequences, its number) stands for.
struct SequenceKey {
  std::string_view intro;  // "[" CSI, "O" SS3, "[[" Linux console
  int number;              // first parameter of a "~" sequence; 0 for letter finals
  char final;
  uint32_t impliedState;   // modifiers the sequence itself stands for (rxvt)
  uint16_t vk;
  uint16_t scan;  // the PC keyboard's scan code
};

constexpr SequenceKey kSequences[] = {
    {"[", 0, 'A', 0, VkUp, 72},                    {"[", 0, 'B', 0, VkDown, 80},
    {"[", 0, 'C', 0, VkRight, 77},                 {"[", 0, 'D', 0, VkLeft, 75},
    {"[", 0, 'H', 0, VkHome, 71},                  {"[", 0, 'F', 0, VkEnd, 79},
    {"[", 0, 'P', 0, VkF1, 59},                    {"[", 0, 'Q', 0, VkF1 + 1, 60},
    {"[", 0, 'R', 0, VkF1 + 2, 61},                {"[", 0, 'S', 0, VkF1 + 3, 62},
    {"[", 0, 'Z', ShiftPressed, VkTab, 15},  // Shift+Tab
    {"[", 0, 'a', ShiftPressed, VkUp, 72},         {"[", 0, 'b', ShiftPressed, VkDown, 80},
    {"[", 0, 'c', ShiftPressed, VkRight, 77},      {"[", 0, 'd', ShiftPressed, VkLeft, 75},
    {"O", 0, 'A', 0, VkUp, 72},                    {"O", 0, 'B', 0, VkDown, 80},
    {"O", 0, 'C', 0, VkRight, 77},                 {"O", 0, 'D', 0, VkLeft, 75},
    {"O", 0, 'H', 0, VkHome, 71},                  {"O", 0, 'F', 0, VkEnd, 79},
    {"O", 0, 'P', 0, VkF1, 59},                    {"O", 0, 'Q', 0, VkF1 + 1, 60},
    {"O", 0, 'R', 0, VkF1 + 2, 61},                {"O", 0, 'S', 0, VkF1 + 3, 62},
    {"O", 0, 'a', LeftCtrlPressed, VkUp, 72},      {"O", 0, 'b', LeftCtrlPressed, VkDown, 80},
    {"O", 0, 'c', LeftCtrlPressed, VkRight, 77},   {"O", 0, 'd', LeftCtrlPressed, VkLeft, 75},
    {"[", 1, '~', 0, VkHome, 71},                  {"[", 2, '~', 0, VkInsert, 82},
    {"[", 3, '~', 0, VkDelete, 83},                {"[", 4, '~', 0, VkEnd, 79},
    {"[", 5, '~', 0, VkPageUp, 73},                {"[", 6, '~', 0, VkPageDown, 81},
    {"[", 7, '~', 0, VkHome, 71},                  {"[", 8, '~', 0, VkEnd, 79},
    {"[", 11, '~', 0, VkF1, 59},                   {"[", 12, '~', 0, VkF1 + 1, 60},
    {"[", 13, '~', 0, VkF1 + 2, 61},               {"[", 14, '~', 0, VkF1 + 3, 62},
    {"[", 15, '~', 0, VkF1 + 4, 63},               {"[", 17, '~', 0, VkF1 + 5, 64},
    {"[", 18, '~', 0, VkF1 + 6, 65},               {"[", 19, '~', 0, VkF1 + 7, 66},
    {"[", 20, '~', 0, VkF1 + 8, 67},               {"[", 21, '~', 0, VkF1 + 9, 68},
    {"[", 23, '~', 0, VkF1 + 10, 87},              {"[", 24, '~', 0, VkF1 + 11, 88},
    {"[[", 0, 'A', 0, VkF1, 59},                   {"[[", 0, 'B', 0, VkF1 + 1, 60},
    {"[[", 0, 'C', 0, VkF1 + 2, 61},               {"[[", 0, 'D', 0, VkF1 + 3, 62},
    {"[[", 0, 'E', 0, VkF1 + 4, 63},
};

// The gray navigation keys are the enhanced keys of the PC keyboard.
bool IsEnhanced(uint16_t vk) { return vk >= VkPageUp && vk <= VkDelete; }

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
uint32_t ModifierState(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  uint32_t state = 0;
  if (bits & 1) state |= ShiftPressed;
  if (bits & (2 | 8)) state |= LeftAltPressed;
  if (bits & 4) state |= LeftCtrlPressed;
  return state;
}

// Splits "n;m" into numbers; false for anything but digits and semicolons.
bool ParseParameters(std::string_view text, std::vector<int>& out) {
  out.assign(1, 0);
  for (char c : text) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (out.back() < 10000) out.back() = out.back() * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

void TerminalInputParser::Reset() {
  state_ = State::Ground;
  seq_.clear();
  utf8Length_ = 0;
  alt_ = false;
}

void TerminalInputParser::Feed(std::string_view bytes, std::vector<InputEvent>& out) {
  for (unsigned char b : bytes) Step(b, out);
}

void TerminalInputParser::Idle(int elapsedMs, std::vector<InputEvent>& out) {
  if (elapsedMs < kEscapeWaitMs || state_ == State::Ground) return;
  const State was = state_;
  const bool bare = seq_.empty();
  Reset();
  InputEvent ev;
  if (was == State::Escape) {
    out.push_back(Key(VkEscape, 1, u'\x1b', 0));
  } else if (bare && (was == State::Csi || was == State::Ss3)) {
    // ESC [ or ESC O and nothing more: Alt with that key.
    if (CharacterKey(was == State::Csi ? U'[' : U'O', LeftAltPressed, ev)) out.push_back(ev);
  }
  // A cut-off sequence or UTF-8 character yields nothing.
}

void TerminalInputParser::Step(unsigned char b, std::vector<InputEvent>& out) {
  switch (state_) {
    case State::Ground:
      if (b == 0x1B) {
        state_ = State::Escape;
      } else {
        Plain(b, false, out);
      }
      return;
    case State::Escape:
      if (b == '[') {
        state_ = State::Csi;
      } else if (b == 'O') {
        state_ = State::Ss3;
      } else if (b == 0x1B) {
        out.push_back(Key(VkEscape, 1, u'\x1b', 0));  // the first ESC was a key of its own
      } else {
        state_ = State::Ground;
        Plain(b, true, out);
      }
      return;
    case State::Csi:
    case State::Ss3:
      if (state_ == State::Csi && seq_.empty() && b == '[') {
        state_ = State::LinuxFunction;
      } else if (b >= 0x30 && b <= 0x3F) {
        if (seq_.size() <= kMaxSequence) seq_.push_back(static_cast<char>(b));
      } else if (b == '$' || (b >= 0x40 && b <= 0x7E)) {
        FinishSequence(static_cast<char>(b), out);
      } else if (b >= 0x20 && b <= 0x2F) {
        seq_.assign(kMaxSequence + 1, ' ');  // intermediates: no key of ours
      } else {
        // Not part of any sequence: drop the sequence, start over with this byte.
        Reset();
        Step(b, out);
      }
      return;
    case State::LinuxFunction:
      if (b >= 0x40 && b <= 0x7E) {
        FinishSequence(static_cast<char>(b), out);
      } else {
        Reset();
        Step(b, out);
      }
      return;
    case State::Utf8:
      if (b >= 0x80 && b <= 0xBF) {
        seq_.push_back(static_cast<char>(b));
        if (seq_.size() < utf8Length_) return;
        char32_t cp = 0;
        InputEvent ev;
        const uint32_t state = alt_ ? LeftAltPressed : 0;
        if (cp::DecodeUtf8(seq_, 0, cp) == seq_.size() && CharacterKey(cp, state, ev)) {
          out.push_back(ev);
        }
        Reset();
      } else {
        Reset();  // invalid UTF-8: the broken character yields nothing
        Step(b, out);
      }
      return;
  }
}

void TerminalInputParser::Plain(unsigned char b, bool alt, std::vector<InputEvent>& out) {
  const uint32_t state = alt ? LeftAltPressed : 0;
  InputEvent ev;
  if (b == 0x0D || b == 0x0A) {
    out.push_back(Key(VkReturn, 28, u'\r', state));
  } else if (b == 0x09) {
    out.push_back(Key(VkTab, 15, u'\t', state));
  } else if (b == 0x7F || b == 0x08) {
    out.push_back(Key(VkBack, 14, u'\b', state));
  } else if (b >= 0x01 && b <= 0x1A) {
    const char letter = static_cast<char>('A' + b - 1);
    out.push_back(
        Key(static_cast<uint16_t>(letter), LetterScan(letter), b, state | LeftCtrlPressed));
  } else if (b >= 0x20 && b <= 0x7E) {
    if (CharacterKey(b, state, ev)) out.push_back(ev);
  } else if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::Utf8;
    utf8Length_ = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    seq_.assign(1, static_cast<char>(b));
    alt_ = alt;
  }
  // NUL, 0x1C-0x1F and bytes that cannot start UTF-8 yield nothing.
}

void TerminalInputParser::FinishSequence(char final, std::vector<InputEvent>& out) {
  const std::string_view intro = state_ == State::Ss3 ? "O" : state_ == State::Csi ? "[" : "[[";
  std::vector<int> params;
  const bool ok = seq_.size() <= kMaxSequence && ParseParameters(seq_, params);
  Reset();
  if (!ok) return;
  // rxvt marks modifiers of "~" keys by the final byte.
  uint32_t state = 0;
  if (final == '$' || final == '^' || final == '@') {
    state = final == '$'   ? ShiftPressed
            : final == '^' ? LeftCtrlPressed
                           : ShiftPressed | LeftCtrlPressed;
    final = '~';
  }
  const int number = final == '~' ? params[0] : 0;
  // Letter finals carry the modifier as the last parameter ("1;5A", SS3 "5P").
  const int modifier = final == '~' ? (params.size() > 1 ? params[1] : 0)
                                    : (intro == "O" ? params.back() : params.size() > 1 ? params[1] : 0);
  state |= ModifierState(modifier);
  for (const SequenceKey& k : kSequences) {
    if (k.intro != intro || k.number != number || k.final != final) continue;
    state |= k.impliedState;
    if (IsEnhanced(k.vk)) state |= EnhancedKey;
    const char16_t ch = k.vk == VkTab ? u'\t' : u'\0';
    out.push_back(Key(k.vk, k.scan, ch, state));
    return;
  }
}

}  // namespace plat
