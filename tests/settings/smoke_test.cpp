/*
 * Converts every byte value to UTF-8 and back unchanged, and mends a lone Windows-1252 byte inside
 * UTF-8 text.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"

TEST(Codepage, RoundTripsEveryByte) {
  for (int b = 0; b < 256; ++b) {
    std::string in(1, static_cast<char>(b)), out;
    ASSERT_TRUE(cp::Utf8ToCp1252(cp::Cp1252ToUtf8(in), out)) << b;
    EXPECT_EQ(out, in) << b;
  }
  EXPECT_EQ(cp::MixedToUtf8("K\xF6mödie"), "K\xC3\xB6mödie");
}
