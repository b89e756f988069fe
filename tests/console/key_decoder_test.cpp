// The key decoder against synthetic keyboard events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/memory/memory_console.h"

namespace {

// Control-key states.
constexpr uint32_t kLAlt = plat::LeftAltPressed, kLCtrl = plat::LeftCtrlPressed,
                   kShift = plat::ShiftPressed, kNum = plat::NumLockOn, kCaps = plat::CapsLockOn,
                   kEnh = plat::EnhancedKey, kAltGr = plat::AltGrPressed;

// One synthetic event. The defaults make {65, 'a'} a plain key-down without modifiers and with a
// repeat of one; since kind comes last, a release has to spell out the fields before it, as in
// {18, 0, 0, 0, 1, 'u'}.
struct E {
  uint16_t vk;
  char16_t ch = 0;
  uint32_t state = 0;
  uint16_t scan = 0;
  uint16_t repeat = 1;
  char kind = 'd';  // d key down, a key down typed ahead, u key up, m mouse, o focus/menu
};

void PushAll(const std::vector<E>& events) {
  for (const E& e : events) {
    // Set anew for each event, so a typed-ahead key does not mark the one after it; 'a' and 'd'
    // then both end in the default branch.
    plat::mem::TypeAhead(e.kind == 'a');
    switch (e.kind) {
      case 'u': plat::mem::PushKeyUp(e.vk, e.state); break;
      case 'm': plat::mem::PushMouse(); break;
      case 'o': plat::mem::PushOther(); break;
      default: plat::mem::PushKey(e.vk, e.ch, e.state, e.scan, e.repeat); break;
    }
  }
  plat::mem::TypeAhead(false);
}

// Every code the decoder delivers until input ends.
std::vector<int> ReadAll() {
  // ReadKeyCode throws EndOfInput once the queue has run dry, which ends the loop. The limit of
  // 100 stops a decoder that keeps delivering. An extended key fills two entries, 0 and then its
  // code; the scan codes are dropped.
  std::vector<int> codes;
  try {
    for (int scan = 0; codes.size() < 100;) codes.push_back(ReadKeyCode(scan));
  } catch (const EndOfInput&) {
  }
  return codes;
}

class KeyDecoder : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override { Fresh(); }
  static void Fresh() {
    // Reset empties the platform's queue, and FlushKeyboard drops the second half of an extended
    // code that the decoder may still hold. Flushing alone would leave queued keys behind.
    plat::mem::Reset();
    FlushKeyboard();
  }
};

// Keypad digit keys with Alt and Num Lock: (scan, virtual key) of digit d.
E AltPad(int d) {
  // Indexed by the digit, as the keypad's scan codes do not follow digit order: digit 7 has scan
  // code 71 and virtual key 96 + 7 = 103.
  constexpr uint16_t kScan[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
  return {static_cast<uint16_t>(96 + d), 0, kLAlt | kNum, kScan[d]};
}

struct Case {
  const char* what;
  std::vector<E> events;
  std::vector<int> codes;
};

// Each row compares the whole list, so a surplus code fails as much as a missing one. Keypad entry
// 0650 is 650 - 2 * 256 = 138; in the row after it the abandoned 1 and 2 leave no trace and 0252
// gives 252. For the repeated Down key the pair 0, 80 comes once, the typed-ahead 66 disappears
// and 67 arrives as 99.
TEST_F(KeyDecoder, EventsGiveTheirKeyCodes) {
  const E altDown{18, 0, kLAlt};
  const Case cases[] = {
      {"letters, capitals by Shift", {{65, 'a'}, {65, 'A', kShift}, {90, 'z'}}, {97, 65, 122}},
      {"repeat count 3 of 'a' gives three keys", {{65, 'a', 0, 30, 3}}, {97, 97, 97}},
      {"repeat count 0 counts as one key", {{65, 'a', 0, 30, 0}, {66, 'b'}}, {97, 98}},
      {"repeats of Down and typed-ahead keys are dropped after the extended code",
       {{40, 0, kEnh, 80, 3}, {66, 'b', 0, 0, 1, 'a'}, {67, 'c'}}, {0, 80, 99}},
      {"Shift+2 is the German double quote", {{50, '"', kShift}}, {34}},
      {"German shifted digit row", {{48, 0, kShift}, {51, 0, kShift}, {55, 0, kShift}}, {61, 167, 47}},
      {"AltGr+Q as the console gives it", {{81, '@', kAltGr}}, {64}},
      {"AltGr+E, the euro sign, gives E", {{69, u'\u20AC', kAltGr}}, {69}},
      {"AltGr characters straight through",
       {{55, '{', kAltGr}, {0xDB, '\\', kAltGr}, {77, u'\u00B5', kAltGr}}, {123, 92, 181}},
      {"Caps Lock swaps letter case, not digits",
       {{65, 'A', kCaps}, {65, 'a', kCaps | kShift}, {49, '1', kCaps}, {49, '!', kCaps | kShift}},
       {65, 97, 49, 33}},
      {"Caps Lock leaves Ctrl+letter alone", {{65, 1, kCaps | kLCtrl}}, {1}},
      {"Alt keypad 0 6 5 0 gives 650 mod 256",
       {altDown, AltPad(0), AltPad(6), AltPad(5), AltPad(0)}, {138}},
      {"Alt released before the third digit delivers nothing; the next Alt starts over",
       {altDown, AltPad(1), AltPad(2), {18, 0, 0, 0, 1, 'u'}, altDown, AltPad(0), AltPad(2),
        AltPad(5), AltPad(2)},
       {252}},
      {"Alt keypad without Num Lock is no digit entry",
       {{103, 0, kLAlt, 71}, {104, 0, kLAlt, 72}, {105, 0, kLAlt, 73}, {97, 0, kLAlt, 79}}, {}},
      {"Shift alone delivers nothing", {{16, 0, kShift}, {16, 0, 0, 0, 1, 'u'}, {66, 'b'}}, {98}},
      {"Ctrl+C with processed input off", {{67, 3, kLCtrl, 46}}, {3}},
      {"mouse and focus events change nothing", {{65, 'a'}, {0, 0, 0, 0, 1, 'm'}, {0, 0, 0, 0, 1, 'o'}, {66, 'b'}},
       {97, 98}},
      {"navigation and function keys",
       {{38, 0, kEnh}, {113}, {121, 0, kShift}, {33, 0, kLCtrl | kEnh}, {46, 0, kShift | kEnh},
        {46, 0, kLCtrl}, {88, 'x', kLAlt}, {123, 0, kLAlt}},
       {0, 72, 0, 60, 0, 93, 0, 132, 0, 83, 0, 255, 0, 45, 0, 140}},
      {"Esc, Enter, Tab, Backspace with modifiers",
       {{27, 27}, {27, 27, kLAlt}, {13, 13, kLCtrl}, {13, 13, kLAlt}, {9, 9, kShift},
        {8, 8, kLCtrl}, {8, 8, kLAlt}},
       {27, 0, 1, 10, 0, 28, 0, 15, 127}},
      {"Ctrl and Alt with digits", {{50, 0, kLCtrl}, {54, 0, kLCtrl}, {49, 0, kLCtrl}, {48, '0', kLAlt}, {57, 0, kLAlt}},
       {0, 3, 30, 0, 129, 0, 128}},
      {"layout keys deliver the console's character",
       {{0xDE, u'\u00FC'}, {186, u'\u00F6', kShift}, {0xBB, '+', kLAlt}, {0xDE, 0}},
       {252, 246, 43}},
      {"keypad slash under an OEM key", {{189, '-', kEnh}, {189, '-', kEnh | kShift}, {189, '-'}},
       {47, 63, 45}},
      {"keypad with Shift: navigation", {{103, '7', kShift}, {101, 0, kShift}, {110, 0, kShift}},
       {0, 71, 0, 83}},
      {"keys without an entry", {{20}, {144}, {19}, {91}, {124}, {44}}, {}},
      {"characters without a key: virtual key 0 or a packet",
       {{0, u'\u00FC'}, {231, u'\u00A7'}, {231, u'#', kShift}, {0, 0}, {0, u'\u4E00'}, {231, 9}},
       {252, 167, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole table, so each row has to clear what the one before left.
    Fresh();
    PushAll(c.events);
    EXPECT_EQ(ReadAll(), c.codes);
  }
}

// The digit row as each layout gives it, for the keys 0..9: plain, with Shift, with AltGr
// (0: the layout gives nothing there, a dead key or no character).
struct DigitRow {
  // In each string the index is the digit key, so shift[2] is what Shift+2 gives. altGr is built
  // from a list of characters because a string literal would end at its first 0.
  const char* layout;
  std::u16string plain, shift, altGr;
};

const DigitRow kDigitRows[] = {
    {"German", u"0123456789", u"=!\"\u00A7$%&/()", {u'}', 0, u'\u00B2', u'\u00B3', 0, 0, 0, u'{', u'[', u']'}},
    {"US", u"0123456789", u")!@#$%^&*(", std::u16string(10, 0)},
    {"UK", u"0123456789", u")!\"\u00A3$%^&*(", {0, 0, 0, 0, u'\u20AC', 0, 0, 0, 0, 0}},
    {"Swiss German", u"0123456789", u"=+\"*\u00E7%&/()",
     {0, u'\u00A6', u'@', u'#', u'\u00B0', u'\u00A7', u'\u00AC', u'|', u'\u00A2', 0}},
    {"French", u"\u00E0&\u00E9\"'(-\u00E8_\u00E7", u"0123456789",
     {u'@', 0, 0, u'#', u'{', u'[', u'|', 0, u'\\', u'^'}},
};

// What the decoder makes of a row's character: its Latin-1 code, the euro sign an E.
int Expected(char16_t ch) { return ch == u'\u20AC' ? 'E' : ch; }

TEST_F(KeyDecoder, TheDigitRowGivesWhatTheLayoutGives) {
  for (const DigitRow& r : kDigitRows) {
    SCOPED_TRACE(r.layout);
    for (int d = 0; d <= 9; ++d) {
      const auto vk = static_cast<uint16_t>('0' + d);
      SCOPED_TRACE(d);
      Fresh();
      // Caps Lock must not change the shifted digit row, so the same character is expected twice.
      // The French key 0 gives 224 plain, 48 and 48 with Shift, and 64 with AltGr.
      PushAll({{vk, r.plain[d]}, {vk, r.shift[d], kShift}, {vk, r.shift[d], kShift | kCaps}});
      std::vector<int> want = {Expected(r.plain[d]), Expected(r.shift[d]), Expected(r.shift[d])};
      if (r.altGr[d] != 0) {
        PushAll({{vk, r.altGr[d], kAltGr}});
        want.push_back(Expected(r.altGr[d]));
      }
      EXPECT_EQ(ReadAll(), want);
    }
  }
}

// A platform that gives the digit keys no character gets the German keyboard's row;
// Ctrl and Alt with a digit stay keys of their own whatever the layout gives.
TEST_F(KeyDecoder, DigitEventsWithoutACharacterKeepTheGermanRow) {
  // Indexed by digit: Shift+0 is '=' and Shift+3 the section sign, 0xA7 = 167.
  const std::vector<int> german = {'=', '!', '"', 0xA7, '$', '%', '&', '/', '(', ')'};
  for (const uint32_t caps : {0u, kCaps}) {
    std::vector<E> events;
    for (int d = 0; d <= 9; ++d) events.push_back({static_cast<uint16_t>('0' + d), 0, kShift | caps});
    Fresh();
    PushAll(events);
    EXPECT_EQ(ReadAll(), german);
  }
  Fresh();
  PushAll({{'3', 0}, {'8', 0, kAltGr}, {'2', 0, kAltGr}, {'2', 0, kLCtrl}, {'6', '6', kLCtrl},
           {'8', '8', kLAlt}, {'8', '*', kLAlt | kShift}});
  // In event order: '3' stays itself, the two AltGr events without a character yield one pair 0, 3
  // between them, Ctrl+2 gives 0, 3, Ctrl+6 gives 30, Alt+8 gives 0, 127, and with Alt and Shift
  // the layout's '*' comes through.
  EXPECT_EQ(ReadAll(), (std::vector<int>{'3', 0, 3, 0, 3, 30, 0, 127, '*'}));
}

TEST_F(KeyDecoder, DecimalPointOnTheDeleteKeyIsTheLocaleSeparator) {
  // The event carries a point, yet the platform's separator is expected: where that is a comma,
  // the code must be 44. The cast keeps the expected value within 0..255, as char may be signed.
  PushAll({{46, '.', kNum}});
  EXPECT_EQ(ReadAll(), std::vector<int>{static_cast<unsigned char>(plat::DecimalSeparator())});
}

TEST_F(KeyDecoder, ScanCodesAndModifierFlags) {
  // The state sets nine bits and ModifierFlags comes out with eleven, 0x7FF, so the flags are
  // derived from the state and are not a copy of it.
  PushAll({{112, 0, 0x1FF, 59}});
  // Starts at -1 so that the value read proves the decoder wrote it. The scan code comes with the
  // announcing 0; the second half of the extended code reports scan 0.
  int scan = -1;
  EXPECT_EQ(ReadKeyCode(scan), 0);
  EXPECT_EQ(scan, 59);
  EXPECT_EQ(ModifierFlags, 0x7FF);
  EXPECT_EQ(ReadKeyCode(scan), 84);  // Shift wins over Ctrl and Alt
  EXPECT_EQ(scan, 0);
  PushAll({{81, '@', kAltGr, 16}});
  EXPECT_EQ(ReadKeyCode(scan), '@');
  EXPECT_EQ(ModifierFlags, 0x001 | 0x004 | 0x010 | 0x020);
}

TEST_F(KeyDecoder, FlushDropsThePendingCodeAndPresentsBeforeWaiting) {
  // Key 112 leaves its second half, 59, pending after the first read. The flush drops that half
  // but not the queued key, so the next read gives 'a' and the one after it finds no input.
  PushAll({{112, 0, 0, 59}, {65, 'a', 0, 30}});
  int scan = 0;
  const int presentsBefore = plat::mem::ForcedPresents();
  EXPECT_EQ(ReadKeyCode(scan), 0);
  EXPECT_GT(plat::mem::ForcedPresents(), presentsBefore);
  FlushKeyboard();
  EXPECT_EQ(ReadKeyCode(scan), 'a');
  EXPECT_THROW(ReadKeyCode(scan), EndOfInput);
}

TEST_F(KeyDecoder, ProcessedInputReachesThePlatform) {
  // Off and on are both tried, so a call that ignores its argument fails one of the two checks.
  SetProcessedInput(false);
  EXPECT_FALSE(plat::mem::ProcessedInput());
  SetProcessedInput(true);
  EXPECT_TRUE(plat::mem::ProcessedInput());
}

}  // namespace
