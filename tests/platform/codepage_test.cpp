/*
 * Runs cp::Utf16ToUtf8 over a table of byte strings, each in little-endian order and again
 * byte-swapped, so one expected text serves both orders. Unpaired surrogates must come out as
 * U+FFFD and a last odd byte must vanish.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

TEST(Utf16ToUtf8, BothByteOrdersToUtf8) {
  struct Case {
    const char* what;
    std::string littleEndian;  // the big-endian case is the same units byte-swapped
    std::string utf8;
  } cases[] = {
      {"ASCII", std::string("A\0b\0", 4), "Ab"},
      {"Latin-1 and euro", std::string("\xFC\0\xAC\x20", 4), "\xC3\xBC\xE2\x82\xAC"},
      {"surrogate pair", std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
      {"NUL unit kept", std::string("\0\0x\0", 4), std::string("\0x", 2)},
      {"trailing odd byte dropped", std::string("A\0B", 3), "A"},
      {"lone high surrogate", std::string("\x3D\xD8" "A\0", 4), "\xEF\xBF\xBD" "A"},
      {"high surrogate at the end", std::string("A\0\x3D\xD8", 4), "A\xEF\xBF\xBD"},
      {"lone low surrogate", std::string("\x00\xDE\x3D\xD8\x00\xDE", 6),
       "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp::Utf16ToUtf8(c.littleEndian, false), c.utf8) << c.what;
    std::string bigEndian = c.littleEndian;
    // The bound i + 1 leaves a trailing odd byte in place: "A\0B" becomes "\0AB".
    for (size_t i = 0; i + 1 < bigEndian.size(); i += 2) std::swap(bigEndian[i], bigEndian[i + 1]);
    EXPECT_EQ(cp::Utf16ToUtf8(bigEndian, true), c.utf8) << c.what << " (big endian)";
  }
}

}  // namespace
