/*
 * Checks how colour codes become text attributes, how Latin-1 text becomes code page 850, and how
 * the positioned write calls combine both on the screen. Every test starts from ResetScreen,
 * because the window and the current attribute are shared state that outlives a single call. The
 * write tests read cells back with Glyphs, AllAttr and ScreenAttrAt, which count from 1 on the
 * whole screen, while the write calls count from the corner of the current window.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/console.h"
#include "screen_test_util.h"

using namespace screen_test;

namespace {

class ColorOutput : public ::testing::Test {
 protected:
  void SetUp() override { ResetScreen(); }
};

TEST_F(ColorOutput, ColourTableAndCodesWithoutEntry) {
  const int expected[32] = {0x0F, 0x02, 0x0E, 0x03, 0x1E, 0x1B, 0x47, 0x43, 0x97, 0x8F, 0x5E,
                            0x71, 0x07, 0x70, 0x7F, 0x8F, 0x78, 0x80, 0x74, 0x7C, 0x07, 0x87,
                            -1,   -1,   0x17, -1,   0x48, -1,   0x9D, -1,   0x57, 0x75};
  for (int code = 0; code < 256; ++code) {
    // 0xA5 occurs nowhere in the table, so finding it afterwards proves that a code marked -1, or
    // one from 32 up, left the attribute alone.
    SetTextAttribute(0xA5);
    SetColorCode(static_cast<uint8_t>(code));
    int want = code < 32 && expected[code] >= 0 ? expected[code] : 0xA5;
    EXPECT_EQ(TextAttribute(), want) << "code " << code;
  }
}

TEST_F(ColorOutput, Latin1ToCodePage850) {
  struct Case {
    unsigned char latin1, cp850;
  } cases[] = {
      {'A', 'A'},  {0x00, 0x00}, {0x7F, 0x7F}, {0xC4, 142}, {0xD6, 153}, {0xDC, 154},
      {0xE4, 132}, {0xF6, 148},  {0xFC, 129},  {0xDF, 225}, {0xA7, 245}, {0xB0, 248},
      {0xE9, 130}, {0xA1, 173},  {0xFF, 152},  {0x80, '?'}, {0x9F, '?'}, {0xA0, '?'},
  };
  for (const Case& c : cases) {
    std::string out = ToConsoleText(std::string(1, static_cast<char>(c.latin1)));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), c.cp850) << int(c.latin1);
  }
  // Every Latin-1 letter from 161 up lands on the same character in code page 850.
  for (int code = 161; code < 256; ++code) {
    std::string out = ToConsoleText(std::string(1, static_cast<char>(code)));
    // Latin-1 codes equal the first 256 Unicode code points, so the loop value itself is the
    // expected glyph. Code 160 stays out because it turns into '?', as the table above shows.
    EXPECT_EQ(Cp850Glyph(static_cast<uint8_t>(out[0])), static_cast<char16_t>(code)) << code;
  }
}

TEST_F(ColorOutput, WriteAtPadsInTheColourAndFallsBackToNormal) {
  // Six letters in a width of 10 leave four blanks, which must carry colour 4 (0x1E) too; column
  // 11 keeps its old 0x07.
  WriteAt("Quelle", 1, 1, 4, 10);
  EXPECT_EQ(Glyphs(1, 1, 11), u"Quelle     ");
  EXPECT_TRUE(AllAttr(1, 1, 10, 0x1E));
  EXPECT_EQ(ScreenAttrAt(11, 1), 0x07);
  EXPECT_EQ(TextAttribute(), 0x0F);
  EXPECT_EQ(WhereX(), 11);

  WriteAt("", 1, 2, 6, 5);  // an empty text clears the field
  EXPECT_TRUE(AllAttr(1, 2, 5, 0x47));
  EXPECT_EQ(ScreenAttrAt(6, 2), 0x07);
}

TEST_F(ColorOutput, WriteAtNeverCutsToTheWidthButToEightyCharacters) {
  WriteAt("abcdef", 1, 1, 0, 3);
  EXPECT_EQ(Glyphs(1, 1, 6), u"abcdef");

  // The last ten characters differ from the first 80, so a y running on past column 80 would be
  // noticed at the start of row 4.
  std::string long90(80, 'x');
  long90 += "yyyyyyyyyy";
  WriteAt(long90, 1, 3, 0, 0);
  EXPECT_EQ(Glyphs(1, 3, 80), std::u16string(80, u'x'));
  EXPECT_EQ(ScreenCharAt(1, 4), u' ');
}

TEST_F(ColorOutput, WriteAtTranslatesAndIsRelativeToTheWindow) {
  SetWindow(5, 3, 20, 10);
  // Window corner (5,3) plus position (2,2) gives screen cell (6,4).
  WriteAt("f\xFCr \x80", 2, 2, 0, 0);
  EXPECT_EQ(Glyphs(6, 4, 5), u"f\u00FCr ?");
}

TEST_F(ColorOutput, ColourWithoutEntryWritesInTheCurrentAttribute) {
  SetTextAttribute(0x2A);
  // Code 13 stands for 0x70. Code 23 has no entry, so the text takes the 0x2A set before, yet the
  // attribute still ends at NormalColor.
  NormalColor = 13;
  WriteAt("ab", 1, 1, 23, 0);
  EXPECT_TRUE(AllAttr(1, 1, 2, 0x2A));
  EXPECT_EQ(TextAttribute(), 0x70);
  WriteNumberAt(5, 1, 2, 2, 0);
  EXPECT_EQ(TextAttribute(), 0x70);
  WriteMarkAt(1, 3);
  EXPECT_EQ(TextAttribute(), 0x70);
}

TEST_F(ColorOutput, WriteNumberAtRightAlignsAndShowsZeroEmpty) {
  struct Case {
    int32_t value;
    int width;
    std::u16string shown;
  } cases[] = {
      {42, 5, u"   42|"},
      {425, 2, u"425|"},
      {0, 4, u"    |"},
      {0, 0, u"|"},
      {-7, 3, u" -7|"},
      {INT32_MIN, 0, u"-2147483648|"},
  };
  for (const Case& c : cases) {
    ResetScreen();
    // The bar stands directly behind the expected field, so a number padded too wide would
    // overwrite it. For 425 in width 2 it sits in column 4, because a number is never cut.
    PutCharAt(static_cast<int>(c.shown.size()), 1, u'|', 0x07);
    WriteNumberAt(c.value, 1, 1, 4, c.width);
    EXPECT_EQ(Glyphs(1, 1, static_cast<int>(c.shown.size())), c.shown) << c.value;
    EXPECT_TRUE(AllAttr(1, 1, static_cast<int>(c.shown.size()) - 1, 0x1E)) << c.value;
  }
}

TEST_F(ColorOutput, MarkIsADiamondInColour9) {
  SetWindow(5, 3, 20, 10);
  WriteMarkAt(2, 1);
  EXPECT_EQ(ScreenCharAt(6, 3), u'\u2666');
  EXPECT_EQ(ScreenAttrAt(6, 3), 0x8F);
  EXPECT_EQ(WhereX(), 3);
}

}  // namespace
