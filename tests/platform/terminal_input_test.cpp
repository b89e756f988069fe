// The terminal byte parser: byte strings and the key events they must give.
#include "platform/terminal_input.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The parts of a key event that the cases compare. The defaulted equality compares member by
// member and lets EXPECT_EQ work on whole vectors of these.
struct K {
  uint16_t vk, scan;
  char16_t ch;
  uint32_t state;
  friend bool operator==(const K&, const K&) = default;
};

// gtest prints a failed comparison through this operator. The character is shown as a number
// because control codes and char16_t don't print usefully, and std::dec undoes std::hex, which
// would otherwise stay set for the next number.
std::ostream& operator<<(std::ostream& os, const K& k) {
  return os << "{vk " << k.vk << ", scan " << k.scan << ", ch " << int(k.ch) << ", state 0x"
            << std::hex << k.state << std::dec << "}";
}

// Feeds the bytes (whole, or one at a time), then lets the escape wait run out.
std::vector<K> Parse(std::string_view bytes, bool byteByByte = false) {
  plat::TerminalInputParser p;
  std::vector<plat::InputEvent> events;
  if (byteByByte) {
    // The view points at the loop's own copy of the byte, which is gone after this pass, so the
    // parser has to keep its unfinished state itself.
    for (char b : bytes) p.Feed(std::string_view(&b, 1), events);
  } else {
    p.Feed(bytes, events);
  }
  // A lone ESC can't be told from the start of a sequence until the wait has run out. After the
  // full wait nothing may be pending, whether it became a key or was dropped.
  p.Idle(plat::TerminalInputParser::kEscapeWaitMs, events);
  EXPECT_FALSE(p.Waiting());
  std::vector<K> keys;
  for (const auto& ev : events) {
    // These hold for every case: the parser reports key presses with a count of 1 and no releases,
    // so one expected K stands for one event.
    EXPECT_EQ(ev.kind, plat::InputEvent::Kind::Key);
    EXPECT_TRUE(ev.key.keyDown);
    EXPECT_EQ(ev.key.repeatCount, 1);
    keys.push_back({ev.key.virtualKey, ev.key.scanCode, ev.key.character,
                    ev.key.controlKeyState});
  }
  return keys;
}

constexpr uint32_t kShift = plat::ShiftPressed, kCtrl = plat::LeftCtrlPressed,
                   kAlt = plat::LeftAltPressed, kAltGr = plat::AltGrPressed,
                   kEnh = plat::EnhancedKey;

struct Case {
  const char* what;
  // A view with its own length, so that a case can begin with a NUL byte.
  std::string_view bytes;
  std::vector<K> keys;
};

// In the sequences with a second parameter, that number less 1 is a bit sum of Shift 1, Alt 2 and
// Ctrl 4. For "\x1B[1;6D" this is 6 - 1 = 5 = 4 + 1, so Ctrl and Shift with Left. Arrows and the
// editing keys also carry kEnh, while function keys don't. An empty key list means the bytes must
// be swallowed without any event.
const Case kCases[] = {
    {"lower-case letter", "a", {{65, 30, u'a', 0}}},
    {"capital letter carries Shift", "Z", {{90, 44, u'Z', kShift}}},
    {"digits", "09", {{48, 11, u'0', 0}, {57, 10, u'9', 0}}},
    {"space", " ", {{32, 57, u' ', 0}}},
    {"punctuation travels as a layout key", "$@", {{0xDE, 0, u'$', 0}, {0xDE, 0, u'@', 0}}},
    {"u umlaut from UTF-8", "\xC3\xBC", {{0xDE, 0, u'\u00FC', 0}}},
    {"sharp s and section sign", "\xC3\x9F\xC2\xA7", {{0xDE, 0, u'\u00DF', 0}, {0xDE, 0, u'\u00A7', 0}}},
    {"euro sign as AltGr+E", "\xE2\x82\xAC", {{69, 18, u'\u20AC', kAltGr}}},
    {"beyond Latin-1 gives nothing", "\xE2\x80\x9E\xF0\x9F\x98\x80x", {{88, 45, u'x', 0}}},
    {"CR and LF are Enter", "\r\n", {{13, 28, 13, 0}, {13, 28, 13, 0}}},
    {"Tab", "\t", {{9, 15, 9, 0}}},
    {"DEL and BS are Backspace", "\x7F\x08", {{8, 14, 8, 0}, {8, 14, 8, 0}}},
    {"Ctrl+C", "\x03", {{67, 46, 3, kCtrl}}},
    {"Ctrl+Z", "\x1A", {{90, 44, 26, kCtrl}}},
    {"NUL and Ctrl+backslash give nothing", std::string_view("\0\x1C", 2), {}},
    {"lone ESC is Esc", "\x1B", {{27, 1, 27, 0}}},
    {"ESC ESC is two Esc", "\x1B\x1B", {{27, 1, 27, 0}, {27, 1, 27, 0}}},
    {"ESC + x is Alt+X", "\x1Bx", {{88, 45, u'x', kAlt}}},
    {"ESC + UTF-8 is Alt with it", "\x1B\xC3\xA4", {{0xDE, 0, u'\u00E4', kAlt}}},
    {"ESC [ alone is Alt+[", "\x1B[", {{0xDE, 0, u'[', kAlt}}},
    {"Up", "\x1B[A", {{38, 72, 0, kEnh}}},
    {"Down, Right, Left", "\x1B[B\x1B[C\x1B[D",
     {{40, 80, 0, kEnh}, {39, 77, 0, kEnh}, {37, 75, 0, kEnh}}},
    {"application-mode Up", "\x1BOA", {{38, 72, 0, kEnh}}},
    {"Home and End, four spellings each",
     "\x1B[H\x1B[F\x1B[1~\x1B[4~\x1BOH\x1BOF\x1B[7~\x1B[8~",
     {{36, 71, 0, kEnh}, {35, 79, 0, kEnh}, {36, 71, 0, kEnh}, {35, 79, 0, kEnh},
      {36, 71, 0, kEnh}, {35, 79, 0, kEnh}, {36, 71, 0, kEnh}, {35, 79, 0, kEnh}}},
    {"Insert, Delete, PgUp, PgDn", "\x1B[2~\x1B[3~\x1B[5~\x1B[6~",
     {{45, 82, 0, kEnh}, {46, 83, 0, kEnh}, {33, 73, 0, kEnh}, {34, 81, 0, kEnh}}},
    {"F1-F4 by SS3", "\x1BOP\x1BOQ\x1BOR\x1BOS",
     {{112, 59, 0, 0}, {113, 60, 0, 0}, {114, 61, 0, 0}, {115, 62, 0, 0}}},
    {"F5-F12", "\x1B[15~\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~\x1B[23~\x1B[24~",
     {{116, 63, 0, 0}, {117, 64, 0, 0}, {118, 65, 0, 0}, {119, 66, 0, 0},
      {120, 67, 0, 0}, {121, 68, 0, 0}, {122, 87, 0, 0}, {123, 88, 0, 0}}},
    {"F1 of the Linux console", "\x1B[[A", {{112, 59, 0, 0}}},
    {"Shift+F10", "\x1B[21;2~", {{121, 68, 0, kShift}}},
    {"Shift+Delete", "\x1B[3;2~", {{46, 83, 0, kShift | kEnh}}},
    {"Ctrl+PgUp", "\x1B[5;5~", {{33, 73, 0, kCtrl | kEnh}}},
    {"Alt+Up and Ctrl+Shift+Left", "\x1B[1;3A\x1B[1;6D",
     {{38, 72, 0, kAlt | kEnh}, {37, 75, 0, kCtrl | kShift | kEnh}}},
    {"Shift+F1 by CSI and by old SS3", "\x1B[1;2P\x1BO2P",
     {{112, 59, 0, kShift}, {112, 59, 0, kShift}}},
    {"Shift+Tab", "\x1B[Z", {{9, 15, 9, kShift}}},
    {"rxvt Shift+Delete and Ctrl+Up", "\x1B[3$\x1BOa",
     {{46, 83, 0, kShift | kEnh}, {38, 72, 0, kCtrl | kEnh}}},
    {"unknown sequences give nothing", "\x1B[99~\x1B[?1;2c\x1B[<0;1;1M\x1B[1 q\x1BOz", {}},
    {"over-long parameters give nothing", "\x1B[11111111111111111111111111;5~q",
     {{81, 16, u'q', 0}}},
    {"a cut-off sequence gives nothing", "\x1B[21;", {}},
    {"a control byte ends a sequence and counts", "\x1B[2\ra", {{13, 28, 13, 0}, {65, 30, u'a', 0}}},
    {"ESC inside a sequence starts a new one", "\x1B[1\x1B[A", {{38, 72, 0, kEnh}}},
    {"invalid UTF-8 gives nothing, the next byte counts",
     "\xC3x\xFF\xC0\xAF\xED\xA0\x80\xE2\x82y", {{88, 45, u'x', 0}, {89, 21, u'y', 0}}},
    {"a cut-off UTF-8 character gives nothing", "\xE2\x82", {}},
};

TEST(TerminalInput, ByteStringsGiveTheirKeys) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Parse(c.bytes), c.keys);
    // Terminal reads can split anywhere, so the result must not depend on the chunks. The euro
    // sign, for instance, arrives here in three Feed calls and must still give one key.
    EXPECT_EQ(Parse(c.bytes, true), c.keys) << "fed byte by byte";
  }
}

TEST(TerminalInput, EscWaitsForItsFollowUp) {
  plat::TerminalInputParser p;
  std::vector<plat::InputEvent> out;
  p.Feed("\x1B", out);
  // One millisecond short of the limit must not yet turn the ESC into a key.
  p.Idle(plat::TerminalInputParser::kEscapeWaitMs - 1, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(p.Waiting());
  p.Feed("[A", out);  // the rest arrives in time: one Up, no Esc
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key.virtualKey, 38);
  // Without the Reset that follows, the "b" would be taken as part of this open sequence. It must
  // arrive as a second event with no Alt left over from the ESC.
  p.Feed("\x1B[", out);
  p.Reset();  // what a flush does: the half sequence is gone
  p.Feed("b", out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].key.controlKeyState, 0u);
}

TEST(TerminalInput, RandomBytesNeverHangTheParser) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(1234);
  plat::TerminalInputParser p;
  std::vector<plat::InputEvent> out;
  std::string chunk;
  for (int round = 0; round < 2000; ++round) {
    chunk.resize(rng() % 64);
    // About a quarter of the bytes come from six characters that open, continue or end sequences,
    // because evenly random bytes would seldom reach those states.
    for (char& b : chunk) b = static_cast<char>(rng() % 4 == 0 ? "\x1B[O;~1"[rng() % 6] : rng());
    p.Feed(chunk, out);
    // Idling every seventh round lets some unfinished sequences run on into the next chunk and
    // makes others expire.
    if (round % 7 == 0) p.Idle(plat::TerminalInputParser::kEscapeWaitMs, out);
  }
  p.Idle(plat::TerminalInputParser::kEscapeWaitMs, out);
  EXPECT_FALSE(p.Waiting());
  for (const auto& ev : out) {
    // Whatever the input, an event must name a key, and its character must be Latin-1 or the euro
    // sign.
    EXPECT_NE(ev.key.virtualKey, 0);
    EXPECT_TRUE(ev.key.character <= 0xFF || ev.key.character == u'\u20AC');
  }
}

}  // namespace
