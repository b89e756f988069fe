// color_output.cpp - the numbered colour codes, the Latin-1 to code page 850
// translation and the positioned writers every screen text goes through.
#include <algorithm>
#include <charconv>

#include "console/console.h"

// Turns colour codes into screen attributes and puts texts, numbers and a mark at a given
// position. The writers share one sequence: move the cursor, set the colour, write code-page-850
// bytes, then switch to NormalColor, so a colour the caller had set before is not kept. Text
// passes through the translation table on the way, while digits, blanks and the mark go out
// untranslated.
uint8_t NormalColor = ColorWhiteOnBlack;
uint8_t AlertColor = ColorGreyOnRed;
uint8_t TitleColor = ColorYellowOnBlue;

namespace {

constexpr size_t kMaxText = 80;

// Attribute of each colour code; -1 = no entry (the attribute stays).
constexpr int16_t kColorTable[32] = {
    0x0F, 0x02, 0x0E, 0x03, 0x1E, 0x1B, 0x47, 0x43, 0x97, 0x8F, 0x5E, 0x71, 0x07, 0x70, 0x7F, 0x8F,
    0x78, 0x80, 0x74, 0x7C, 0x07, 0x87, -1,   -1,   0x17, -1,   0x48, -1,   0x9D, -1,   0x57, 0x75,
};

// Latin-1 (Windows-1252) code -> code-page-850 code; 128-160 have no place there.
constexpr uint8_t kToCp850[256] = {
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,  10,  11,  12,  13,  14,  15,
     16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,
     32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,
     48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
     64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,
     80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,
     96,  97,  98,  99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127,
     63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,
     63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,
     63, 173, 189, 156, 207, 190, 221, 245, 249, 184, 166, 174, 170, 240, 169, 238,
    248, 241, 253, 252, 239, 230, 244, 250, 247, 251, 167, 175, 172, 171, 243, 168,
    183, 181, 182, 199, 142, 143, 146, 128, 212, 144, 210, 211, 222, 214, 215, 216,
    209, 165, 227, 224, 226, 229, 153, 158, 157, 235, 233, 234, 154, 237, 232, 225,
    133, 160, 131, 198, 132, 134, 145, 135, 138, 130, 136, 137, 141, 161, 140, 139,
    208, 164, 149, 162, 147, 228, 148, 246, 155, 151, 163, 150, 129, 236, 231, 152,
};

// Enough blanks for any field width (widths are bytes).
constexpr std::string_view kBlanks =
    "                                                                "
    "                                                                "
    "                                                                "
    "                                                                ";

// A count of zero or less writes nothing, so callers may pass width minus length unchecked.
void WriteBlanks(int count) {
  while (count > 0) {
    int n = std::min<int>(count, static_cast<int>(kBlanks.size()));
    WriteConsoleBytes(kBlanks.substr(0, static_cast<size_t>(n)));
    count -= n;
  }
}

}  // namespace

// A code of 32 or more, or one marked -1 such as 22, leaves the current attribute in force.
void SetColorCode(uint8_t code) {
  if (code < 32 && kColorTable[code] >= 0) SetTextAttribute(static_cast<uint8_t>(kColorTable[code]));
}

// One byte in gives one byte out, so the result's size is also its cell count; FrameRow relies on
// that to centre captions.
std::string ToConsoleText(std::string_view text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i)
    out[i] = static_cast<char>(kToCp850[static_cast<unsigned char>(text[i])]);
  return out;
}

void WriteAt(std::string_view text, int column, int row, uint8_t color, int width) {
  // This cut keeps the copy below within buf.
  text = text.substr(0, std::min(text.size(), kMaxText));
  GotoXY(column, row);
  SetColorCode(color);
  // Translated on the stack: positioned writes run in the scan's hot loop.
  char buf[kMaxText];
  // The cast matters where char is signed: 0xE4 must index entry 228 (giving 132), not -28.
  for (size_t i = 0; i < text.size(); ++i)
    buf[i] = static_cast<char>(kToCp850[static_cast<unsigned char>(text[i])]);
  WriteConsoleBytes(std::string_view(buf, text.size()));
  // Pads on the right: 5 characters in a width of 8 get 3 blanks. A text longer than width is not
  // clipped and runs past the field.
  WriteBlanks(width - static_cast<int>(text.size()));
  SetColorCode(NormalColor);
}

void WriteNumberAt(int32_t value, int column, int row, uint8_t color, int width) {
  GotoXY(column, row);
  SetColorCode(color);
  if (value == 0) {
    WriteBlanks(width);  // zero shows as an empty field
  } else {
    // The longest int32_t, -2147483648, takes 11 characters.
    char buf[16];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    int length = static_cast<int>(end - buf);
    // Blanks come first, so the number is right-aligned: 42 in a width of 5 gives 3 blanks, then
    // the digits.
    WriteBlanks(width - length);
    WriteConsoleBytes(std::string_view(buf, static_cast<size_t>(length)));
  }
  SetColorCode(NormalColor);
}

void WriteMarkAt(int column, int row) {
  GotoXY(column, row);
  SetColorCode(ColorWhiteOnDarkGrey);
  WriteConsoleBytes("\x04");  // shown as a diamond
  SetColorCode(NormalColor);
}
