/*
 * Pins down the small text helpers: capitals for Windows-1252 bytes, conversion between integers
 * and text, trimming, padding, and date and time texts. Most tests are tables or single calls with
 * fixed results, and many probe a limit, such as 80 characters for UpperShort, 8000 for the left
 * trims and 255 for padding. The clock test has no fixed result and compares with the platform's
 * local time instead.
 */
#include "base/short_text.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/platform.h"

TEST(UpperShort, UsesTheFixedWindows1252Table) {
  // Literals such as "\xDF" "e" are split because a hex escape takes in all hex digits that
  // follow; unsplit, the "e" would become part of the byte's code.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"m\xFCller", "M\xDCLLER"},                 // müller
      {"stra\xDF" "e", "STRA\xDF" "E"},           // ß has no capital and stays
      {"\xE4\xF6\xFC\xE0\xFE", "\xC4\xD6\xDC\xC0\xDE"},
      {"\xF7\xB5", "\xF7\xB5"},                   // ÷ and µ stay
      {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},   // š œ ž ÿ
      {"a1-[z]{}", "A1-[Z]{}"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UpperShort(c.in), c.out) << c.in;
}

// The rest is dropped, not passed through in its old case: 81 letters give 80, and the "true"
// after 100 letters vanishes.
TEST(UpperShort, LooksAtTheFirst80CharactersOnly) {
  EXPECT_EQ(UpperShort(std::string(81, 'x')), std::string(80, 'X'));
  EXPECT_EQ(UpperShort(std::string(100, 'a') + "true"), std::string(80, 'A'));
}

TEST(UpperShort, ChangesNoCapitalAndIsIdempotent) {
  for (int b = 0; b < 256; ++b) {
    const unsigned char up = UpperCp1252(static_cast<unsigned char>(b));
    EXPECT_EQ(UpperCp1252(up), up) << b;
    // Bytes below 'a' and those from '{' to 0x99 must map to themselves. For the others this loop
    // asks just that a second pass changes nothing.
    if (b < 'a' || (b > 'z' && b < 0x9A)) {
      EXPECT_EQ(up, b) << b;
    }
  }
}

TEST(IntToShort, WritesPlainDecimal) {
  EXPECT_EQ(IntToShort(0), "0");
  EXPECT_EQ(IntToShort(42), "42");
  EXPECT_EQ(IntToShort(-7), "-7");
  // INT32_MIN has no positive counterpart in 32 bits, so a conversion that negates first would
  // overflow here.
  EXPECT_EQ(IntToShort(INT32_MIN), "-2147483648");
  EXPECT_EQ(IntToShort(INT32_MAX), "2147483647");
}

// Leading blanks are accepted, but trailing blanks and tabs are not. Hex digits fill a 32-bit
// pattern, so "$FFFFFFFF" is -1, and negating $80000000 gives INT32_MIN again. Leading zeros do
// not count towards the width: "$000000001" is 1, while "$100000000" needs 33 bits and is refused.
TEST(ParseWholeNumber, AcceptsOnlyWholeTexts) {
  struct Case {
    const char* text;
    bool accepted;
    int32_t value;
  } cases[] = {
      {"12", true, 12},           {"  12", true, 12},        {"12 ", false, 0},
      {"+5", true, 5},            {"-0", true, 0},           {"0", true, 0},
      {"", false, 0},             {"   ", false, 0},         {"$1F", true, 31},
      {"x1f", true, 31},          {"0X1F", true, 31},        {"0x", false, 0},
      {"$", false, 0},            {"2147483648", false, 0},  {"-2147483648", true, INT32_MIN},
      {"-2147483649", false, 0},  {"99999999999999999999", false, 0},
      {"1e3", false, 0},          {"$FFFFFFFF", true, -1},   {"-$1", true, -1},
      {"-$80000000", true, INT32_MIN}, {"$000000001", true, 1}, {"$100000000", false, 0},
      {"+-5", false, 0},          {"- 5", false, 0},         {"1 2", false, 0},
      {"\t12", false, 0},         {"007", true, 7},          {"$1G", false, 0},
  };
  for (const auto& c : cases) {
    // The odd start value exposes a call that accepts a text without storing its number. After a
    // refusal the value is not checked.
    int32_t value = 12345;
    EXPECT_EQ(ParseWholeNumber(c.text, value), c.accepted) << '"' << c.text << '"';
    if (c.accepted) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(ShortText, TrimsStripsAndRemovesBlanksOnly) {
  EXPECT_EQ(RemoveBlanks(" 1 2 "), "12");
  EXPECT_EQ(RemoveBlanks(""), "");
  EXPECT_EQ(RemoveBlanks("a\tb"), "a\tb");
  EXPECT_EQ(TrimRightText("  a b  "), "  a b");
  EXPECT_EQ(TrimRightText("   "), "");
  EXPECT_EQ(TrimRightText("a\t"), "a\t");
  EXPECT_EQ(TrimLeftText("  a b  "), "a b  ");
  EXPECT_EQ(TrimLeftText("   "), "");
  EXPECT_EQ(TrimLeftText("\ta"), "\ta");
  // The limit applies after the blanks are gone; cutting to 8000 first would leave 7998 letters.
  EXPECT_EQ(TrimLeftText("  " + std::string(9000, 'x')), std::string(8000, 'x'));
  // A text of zeros alone becomes empty, not "0", so a caller that needs a digit has to supply it.
  EXPECT_EQ(StripLeadingZeros("000"), "");
  EXPECT_EQ(StripLeadingZeros("007"), "7");
  EXPECT_EQ(StripLeadingZeros(" 07"), " 07");
  EXPECT_EQ(StripLeadingZeros("0" + std::string(9000, '1')), std::string(8000, '1'));
}

// A width below the text's length, even a negative one, leaves the text alone, and a width above
// 255 counts as 255.
TEST(ShortText, PadsToTheWidthButNeverCuts) {
  EXPECT_EQ(PadRightText("abc", 5), "abc  ");
  EXPECT_EQ(PadRightText("abc", 2), "abc");
  EXPECT_EQ(PadRightText("abc", -4), "abc");
  EXPECT_EQ(PadRightText("", 1000), std::string(255, ' '));
}

TEST(ShortText, DateAndTimeFollowTheClockAndTheLocale) {
  // Read the clock around the call so a minute boundary between them cannot fail the test.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const plat::LocalTime before = plat::NowLocal();
    const std::string today = TodayText(), now = NowText();
    const plat::LocalTime after = plat::NowLocal();
    // A changed minute means the texts may belong to either reading, so this attempt is thrown
    // away and the next one starts afresh.
    if (before.minute != after.minute || before.day != after.day) continue;
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", before.day, before.month, before.year);
    std::snprintf(time, sizeof time, "%02d%c%02d", before.hour, plat::TimeSeparator(), before.minute);
    EXPECT_EQ(today, date);
    EXPECT_EQ(now, time);
    return;
  }
  FAIL() << "the clock moved a minute in every attempt";
}
