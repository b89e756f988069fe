// key_decoder.cpp - turns the platform's keyboard events into the program's key codes:
// one 8-bit character code, or 0 followed by an extended code of the PC keyboard BIOS.
// Apart from reading events it is a function of the events and its own state.
#include <array>

#include "console/console.h"

uint16_t ModifierFlags = 0;

namespace {

// Windows control-key state bits of an event.
enum : uint32_t {
  kStateRightAlt = 0x1, kStateLeftAlt = 0x2, kStateRightCtrl = 0x4, kStateLeftCtrl = 0x8,
  kStateShift = 0x10, kStateNumLock = 0x20, kStateScrollLock = 0x40, kStateCapsLock = 0x80,
  kStateEnhanced = 0x100,
};

// ModifierFlags bits.
enum : uint16_t {
  kFlagRightAlt = 0x001, kFlagLeftAlt = 0x002, kFlagAlt = 0x004, kFlagRightCtrl = 0x008,
  kFlagLeftCtrl = 0x010, kFlagCtrl = 0x020, kFlagShift = 0x040, kFlagNumLock = 0x080,
  kFlagScrollLock = 0x100, kFlagCapsLock = 0x200, kFlagEnhanced = 0x400,
};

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

// The four tables (plain, Shift, Ctrl, Alt) side by side, indexed by virtual key.
constexpr KeyTable BuildKeyTables() {
  KeyTable t{};
  for (auto& row : t) row = {kNone, kNone, kNone, kNone};
  t[8] = {Char(8), Char(8), Char(127), kNone};
  t[9] = {Char(9), Ext(15), Ext(148), Ext(165)};
  t[13] = {Char(13), Char(13), Char(10), Ext(28)};
  t[27] = {Char(27), Char(27), Char(27), Ext(1)};
  t[32] = {Char(32), Char(32), Char(32), kNone};
  t[33] = {Ext(73), Ext(73), Ext(132), Ext(153)};   // Page Up
  t[34] = {Ext(81), Ext(81), Ext(118), Ext(161)};   // Page Down
  t[35] = {Ext(79), Ext(79), Ext(117), Ext(159)};   // End
  t[36] = {Ext(71), Ext(71), Ext(119), Ext(151)};   // Home
  t[37] = {Ext(75), Ext(75), Ext(115), Ext(155)};   // Left
  t[38] = {Ext(72), Ext(72), Ext(141), Ext(152)};   // Up
  t[39] = {Ext(77), Ext(77), Ext(116), Ext(157)};   // Right
  t[40] = {Ext(80), Ext(80), Ext(145), Ext(160)};   // Down
  t[44] = {kNone, kNone, Ext(114), kNone};          // Print Screen
  t[45] = {Ext(82), Ext(82), Ext(146), Ext(162)};   // Insert
  t[46] = {Ext(83), Ext(83), Ext(255), Ext(163)};   // Delete
  constexpr char kShiftedDigits[] = "=!\"\xA7$%&/()";  // the German digit row
  for (int d = 0; d <= 9; ++d) {
    t[48 + d].plain = Char('0' + d);
    t[48 + d].shift = Char(static_cast<unsigned char>(kShiftedDigits[d]));
    t[48 + d].alt = Ext(d == 0 ? 129 : 119 + d);
  }
  t['2'].ctrl = Ext(3);
  t['6'].ctrl = Char(30);
  // Alt + letter: the letter's scan code as extended code.
  constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (int i = 0; i < 26; ++i) {
    t[65 + i] = {Char('a' + i), Char('A' + i), Char(1 + i), Ext(kLetterScan[i])};
  }
  // Keypad digits with Num Lock on; with Shift they are the navigation keys.
  constexpr int kKeypadShift[10] = {82, 79, 80, 81, 75, -1, 77, 71, 72, 73};
  for (int d = 0; d <= 9; ++d) {
    t[96 + d].plain = Char('0' + d);
    t[96 + d].shift = kKeypadShift[d] < 0 ? kNone : Ext(kKeypadShift[d]);
  }
  t[106].plain = Char('*');
  t[107].plain = Char('+');
  t[109].plain = Char('-');
  t[110] = {Char('.'), Ext(83), kNone, kNone};
  t[111] = {Char('/'), Char('?'), kNone, kNone};
  for (int f = 0; f < 10; ++f) t[112 + f] = {Ext(59 + f), Ext(84 + f), Ext(94 + f), Ext(104 + f)};
  t[122] = {Ext(133), Ext(135), Ext(137), Ext(139)};  // F11
  t[123] = {Ext(134), Ext(136), Ext(138), Ext(140)};  // F12
  return t;
}

constexpr KeyTable kKeyTables = BuildKeyTables();

// Layout-dependent keys: their character comes from the console, not from the tables.
bool IsOemKey(unsigned vk) {
  return vk == 42 || (vk >= 186 && vk <= 192) || (vk >= 219 && vk <= 228) || vk == 230 ||
         (vk >= 233 && vk <= 245) || vk >= 255;
}

// Keys whose Caps Lock state swaps the plain and the Shift table.
bool FollowsCapsLock(unsigned vk) { return (vk >= 65 && vk <= 95) || (vk >= 186 && vk <= 254); }

uint16_t FlagsFromState(uint32_t s) {
  uint16_t f = 0;
  if (s & kStateRightAlt) f |= kFlagRightAlt | kFlagAlt;
  if (s & kStateLeftAlt) f |= kFlagLeftAlt | kFlagAlt;
  if (s & kStateRightCtrl) f |= kFlagRightCtrl | kFlagCtrl;
  if (s & kStateLeftCtrl) f |= kFlagLeftCtrl | kFlagCtrl;
  if (s & kStateShift) f |= kFlagShift;
  if (s & kStateNumLock) f |= kFlagNumLock;
  if (s & kStateScrollLock) f |= kFlagScrollLock;
  if (s & kStateCapsLock) f |= kFlagCapsLock;
  if (s & kStateEnhanced) f |= kFlagEnhanced;
  return f;
}

// Decoding by table; flags are the event's ModifierFlags.
Decoded DecodeByTable(unsigned vk, unsigned char c, uint16_t flags) {
  if (vk == 46 && c == '.') return Char(static_cast<unsigned char>(plat::DecimalSeparator()));
  switch (c) {
    case '$': case '@': case '[': case ']': case '{': case '|': case '}': case 178: case 179:
      return Char(c);
    case 172:  // low byte of the euro sign
      return Char('E');
    default:
      break;
  }
  if (vk > 255) return kNone;
  const KeyRow& row = kKeyTables[vk];
  const bool caps = (flags & kFlagCapsLock) && FollowsCapsLock(vk);
  const bool digit = vk >= '0' && vk <= '9';
  if (flags & kFlagShift) return digit ? row.shift : caps ? row.plain : row.shift;
  if (flags & kFlagCtrl) return row.ctrl;
  if (flags & kFlagAlt) return row.alt;
  if (digit) return row.plain;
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
  struct Pair {
    uint16_t scan, vk;
  };
  constexpr Pair kDigitKeys[10] = {{82, 96}, {79, 97}, {80, 98}, {81, 99}, {75, 100},
                                   {76, 101}, {77, 102}, {71, 103}, {72, 104}, {73, 105}};
  int digit = -1;
  for (int d = 0; d < 10; ++d) {
    if (kDigitKeys[d].scan == key.scanCode && kDigitKeys[d].vk == key.virtualKey) digit = d;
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
  const auto c = static_cast<unsigned char>(key.character & 0xFF);
  if (IsOemKey(vk)) {
    // The keypad's '/' reported under an OEM key on some layouts.
    if ((ModifierFlags & kFlagEnhanced) && vk == 189) {
      return Char((ModifierFlags & kFlagShift) ? '?' : '/');
    }
    // A dead key produces no character yet; a 0 here would announce an extended code.
    return c == 0 ? kNone : Char(c);
  }
  const bool keypadDigit = vk >= 96 && vk <= 105;
  const uint16_t f = ModifierFlags;
  if (keypadDigit && (f & kFlagAlt) && (f & kFlagNumLock) && !(f & (kFlagCtrl | kFlagShift))) {
    return DecodeAltDigit(key);
  }
  gDecoder.altDigitCount = 0;
  return DecodeByTable(vk, c, f);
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
