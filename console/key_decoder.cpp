// key_decoder.cpp - turns the platform's keyboard events into the program's key codes:
// one 8-bit character code, or 0 followed by an extended code of the PC keyboard BIOS.
// Apart from reading events it is a function of the events and its own state.
#include <array>

#include "console/console.h"

uint16_t ModifierFlags = 0;

namespace {

using namespace plat;

struct Decoded {
  int character = -1;  // -1: the key yields nothing
  int extended = 0;
};

constexpr Decoded kNone{};
constexpr Decoded Char(int c) { return {c, 0}; }
constexpr Decoded Ext(int code) { return {0, code}; }

struct KeyRow {
  Decoded plain, shift, ctrl, alt;
};

using KeyTable = std::array<KeyRow, 256>;

// The four tables (plain, Shift, Ctrl, Alt) side by side, indexed by virtual key. The
// Ctrl and Alt variants of the navigation keys are BIOS codes no other part names.
constexpr KeyTable BuildKeyTables() {
  KeyTable t{};
  for (auto& row : t) row = {kNone, kNone, kNone, kNone};
  t[VkBack] = {Char(KeyBackspace), Char(KeyBackspace), Char(KeyDeleteChar), kNone};
  t[VkTab] = {Char('\t'), Ext(15), Ext(148), Ext(165)};
  t[VkReturn] = {Char(KeyEnter), Char(KeyEnter), Char('\n'), Ext(28)};
  t[VkEscape] = {Char(KeyEsc), Char(KeyEsc), Char(KeyEsc), Ext(1)};
  t[VkSpace] = {Char(' '), Char(' '), Char(' '), kNone};
  t[VkPageUp] = {Ext(ExtPgUp), Ext(ExtPgUp), Ext(ExtCtrlPgUp), Ext(153)};
  t[VkPageDown] = {Ext(ExtPgDn), Ext(ExtPgDn), Ext(ExtCtrlPgDn), Ext(161)};
  t[VkEnd] = {Ext(ExtEnd), Ext(ExtEnd), Ext(117), Ext(159)};
  t[VkHome] = {Ext(ExtHome), Ext(ExtHome), Ext(119), Ext(151)};
  t[VkLeft] = {Ext(ExtLeft), Ext(ExtLeft), Ext(115), Ext(155)};
  t[VkUp] = {Ext(ExtUp), Ext(ExtUp), Ext(141), Ext(152)};
  t[VkRight] = {Ext(ExtRight), Ext(ExtRight), Ext(116), Ext(157)};
  t[VkDown] = {Ext(ExtDown), Ext(ExtDown), Ext(145), Ext(160)};
  t[VkPrintScreen] = {kNone, kNone, Ext(114), kNone};
  t[VkInsert] = {Ext(ExtInsert), Ext(ExtInsert), Ext(146), Ext(162)};
  t[VkDelete] = {Ext(ExtDelete), Ext(ExtDelete), Ext(ExtCtrlDelete), Ext(163)};
  // The German digit row, for Shift + digit events that carry no character.
  constexpr char kShiftedDigits[] = "=!\"\xA7$%&/()";
  for (int d = 0; d <= 9; ++d) {
    t['0' + d].plain = Char('0' + d);
    t['0' + d].shift = Char(static_cast<unsigned char>(kShiftedDigits[d]));
    t['0' + d].alt = Ext(d == 0 ? ExtAlt0 : ExtAlt1 + d - 1);
  }
  t['2'].ctrl = Ext(3);
  t['6'].ctrl = Char(30);
  // Alt + letter: the letter's scan code as extended code.
  constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (int i = 0; i < 26; ++i) {
    t['A' + i] = {Char('a' + i), Char('A' + i), Char(1 + i), Ext(kLetterScan[i])};
  }
  // Keypad digits with Num Lock on; with Shift they are the navigation keys.
  constexpr int kKeypadShift[10] = {ExtInsert, ExtEnd,  ExtDown, ExtPgDn, ExtLeft,
                                    -1,        ExtRight, ExtHome, ExtUp,   ExtPgUp};
  for (int d = 0; d <= 9; ++d) {
    t[VkNumpad0 + d].plain = Char('0' + d);
    t[VkNumpad0 + d].shift = kKeypadShift[d] < 0 ? kNone : Ext(kKeypadShift[d]);
  }
  t[VkMultiply].plain = Char('*');
  t[VkAdd].plain = Char('+');
  t[VkSubtract].plain = Char('-');
  t[VkDecimal] = {Char('.'), Ext(ExtDelete), kNone, kNone};
  t[VkDivide] = {Char('/'), Char('?'), kNone, kNone};
  for (int f = 0; f < 10; ++f)
    t[VkF1 + f] = {Ext(ExtF1 + f), Ext(ExtShiftF1 + f), Ext(ExtCtrlF1 + f), Ext(ExtAltF1 + f)};
  t[VkF11] = {Ext(ExtF11), Ext(135), Ext(137), Ext(139)};
  t[VkF12] = {Ext(ExtF12), Ext(136), Ext(138), Ext(140)};
  return t;
}

constexpr KeyTable kKeyTables = BuildKeyTables();

constexpr unsigned kVkPacket = 231;

// Keys whose Caps Lock state swaps the plain and the Shift table.
bool FollowsCapsLock(unsigned vk) { return (vk >= 'A' && vk <= 95) || (vk >= 186 && vk <= 254); }

uint16_t FlagsFromState(uint32_t s) {
  uint16_t f = 0;
  if (s & RightAltPressed) f |= ModRightAlt | ModAlt;
  if (s & LeftAltPressed) f |= ModLeftAlt | ModAlt;
  if (s & RightCtrlPressed) f |= ModRightCtrl | ModCtrl;
  if (s & LeftCtrlPressed) f |= ModLeftCtrl | ModCtrl;
  if (s & ShiftPressed) f |= ModShift;
  if (s & NumLockOn) f |= ModNumLock;
  if (s & ScrollLockOn) f |= ModScrollLock;
  if (s & CapsLockOn) f |= ModCapsLock;
  if (s & EnhancedKey) f |= ModEnhanced;
  return f;
}

// The character the keyboard layout gave the event, when it is one a user types
// (Latin-1, no control code); -1 when the event carries none.
int LayoutCharacter(char16_t ch) {
  return (ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch <= 0xFF) ? ch : -1;
}

// Decoding by table; flags are the event's ModifierFlags. The layout's character wins
// over the tables for the digit row and for AltGr: only the layout knows what those keys
// give (Shift+8 is "(" on a German keyboard, "*" on a US one).
Decoded DecodeByTable(unsigned vk, char16_t ch, uint16_t flags) {
  const auto c = static_cast<unsigned char>(ch & 0xFF);
  if (vk == VkDelete && c == '.') return Char(static_cast<unsigned char>(plat::DecimalSeparator()));
  switch (c) {
    case '$': case '@': case '[': case ']': case '{': case '|': case '}': case 178: case 179:
      return Char(c);
    case 172:  // low byte of the euro sign; the sign U+00AC itself is typed (Swiss AltGr+6)
      if (ch != 0xAC) return Char('E');
      break;
    default:
      break;
  }
  if (vk > 255) return kNone;
  const KeyRow& row = kKeyTables[vk];
  const bool caps = (flags & ModCapsLock) && FollowsCapsLock(vk);
  const bool digit = vk >= '0' && vk <= '9';
  const int typed = LayoutCharacter(ch);
  if (flags & ModShift) {
    if (digit) return typed >= 0 ? Char(typed) : row.shift;
    return caps ? row.plain : row.shift;
  }
  // Ctrl with Alt is how Windows reports AltGr; without a character it stays a Ctrl key.
  if ((flags & ModCtrl) && (flags & ModAlt) && typed >= 0) return Char(typed);
  if (flags & ModCtrl) return row.ctrl;
  if (flags & ModAlt) return row.alt;
  if (digit) return typed >= 0 ? Char(typed) : row.plain;
  return caps ? row.shift : row.plain;
}

struct DecoderState {
  uint16_t pendingExtendedCode = 0;
  uint16_t repeatsLeft = 0;
  plat::KeyEvent repeated;
  int altDigitCount = 0;
  int altDigits[4] = {};
};

DecoderState gDecoder;

// Alt held with keypad digits: the first digit is passed over, the next three form a
// decimal character code.
Decoded DecodeAltDigit(const plat::KeyEvent& key) {
  // The keypad's scan codes are those of the navigation keys on it (5 has its own).
  constexpr uint16_t kDigitScan[10] = {ExtInsert, ExtEnd,   ExtDown, ExtPgDn, ExtLeft,
                                       76,        ExtRight, ExtHome, ExtUp,   ExtPgUp};
  int digit = -1;
  for (int d = 0; d < 10; ++d) {
    if (kDigitScan[d] == key.scanCode && VkNumpad0 + d == key.virtualKey) digit = d;
  }
  DecoderState& s = gDecoder;
  if (digit < 0) {
    s.altDigitCount = 0;
    return kNone;
  }
  if (s.altDigitCount == 0) {
    s.altDigitCount = 1;
    return kNone;
  }
  s.altDigits[s.altDigitCount] = digit;
  if (s.altDigitCount < 3) {
    ++s.altDigitCount;
    return kNone;
  }
  s.altDigitCount = 0;
  const int code = (s.altDigits[1] * 100 + s.altDigits[2] * 10 + s.altDigits[3]) & 0xFF;
  // Code 0 (000, 256, 512) is no character: delivered, it would announce an extended
  // code and the next key would be misread as one.
  return code == 0 ? kNone : Char(code);
}

Decoded DecodeKey(const plat::KeyEvent& key) {
  const unsigned vk = key.virtualKey;
  if (IsLayoutKey(vk)) {
    const auto c = static_cast<unsigned char>(key.character & 0xFF);
    // The keypad's '/' reported under an OEM key on some layouts.
    if ((ModifierFlags & ModEnhanced) && vk == VkOemMinus) {
      return Char((ModifierFlags & ModShift) ? '?' : '/');
    }
    // A dead key produces no character yet; a 0 here would announce an extended code.
    return c == 0 ? kNone : Char(c);
  }
  // No key of the keyboard: a character the console passes on by itself (Wine gives a
  // typed umlaut so, Windows a character sent as a packet).
  if (vk == 0 || vk == kVkPacket) {
    gDecoder.altDigitCount = 0;
    const int typed = LayoutCharacter(key.character);
    return typed >= 0 ? Char(typed) : kNone;
  }
  const bool keypadDigit = vk >= VkNumpad0 && vk <= VkNumpad9;
  const uint16_t f = ModifierFlags;
  if (keypadDigit && (f & ModAlt) && (f & ModNumLock) && !(f & (ModCtrl | ModShift))) {
    return DecodeAltDigit(key);
  }
  gDecoder.altDigitCount = 0;
  return DecodeByTable(vk, key.character, f);
}

// The next event, from the pending repeats or from the platform.
bool NextEvent(plat::InputEvent& ev) {
  DecoderState& s = gDecoder;
  if (s.repeatsLeft > 0) {
    --s.repeatsLeft;
    ev.kind = plat::InputEvent::Kind::Key;
    ev.key = s.repeated;
    return true;
  }
  for (;;) {
    PresentNow();
    if (!plat::ReadInputEvent(ev)) throw EndOfInput{};
    const bool keyDown = ev.kind == plat::InputEvent::Kind::Key && ev.key.keyDown;
    if (keyDown || ev.kind == plat::InputEvent::Kind::Mouse) break;
    // Key releases, focus and menu events are passed over while waiting.
  }
  if (ev.kind == plat::InputEvent::Kind::Key) {
    s.repeated = ev.key;
    // A repeat count of 0 counts as one key, never as 65535 repeats.
    s.repeatsLeft = ev.key.repeatCount > 0 ? ev.key.repeatCount - 1 : 0;
  } else {
    s.repeatsLeft = 0;
  }
  return true;
}

}  // namespace

int ReadKeyCode(int& scanCode) {
  DecoderState& s = gDecoder;
  if (s.pendingExtendedCode != 0) {
    const int code = s.pendingExtendedCode;
    scanCode = 0;
    // Keys typed ahead of an extended key and its remaining repeats are dropped.
    FlushKeyboard();
    return code;
  }
  for (;;) {
    plat::InputEvent ev;
    NextEvent(ev);
    if (ev.kind != plat::InputEvent::Kind::Key) continue;  // mouse events are ignored
    ModifierFlags = FlagsFromState(ev.key.controlKeyState);
    const Decoded d = DecodeKey(ev.key);
    if (d.character < 0) continue;
    s.pendingExtendedCode = static_cast<uint16_t>(d.extended);
    scanCode = ev.key.scanCode;
    return d.character & 0xFF;
  }
}

void FlushKeyboard() {
  plat::FlushInput();
  gDecoder.repeatsLeft = 0;
  gDecoder.pendingExtendedCode = 0;
}

void SetProcessedInput(bool on) { plat::SetProcessedInput(on); }
