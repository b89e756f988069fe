// short_text.cpp - the small text helpers of base/short_text.h.
#include "base/short_text.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"

namespace {

// Texts are handled byte by byte, one byte to a character, and each result is a new string, so the
// caller's text stays as it was. The parser reports bad input through its return value, while the
// cutting and padding helpers bound their work by the limits below. The two clock helpers each
// read the local time afresh, so a date and a time fetched one after the other can fall on either
// side of midnight.
constexpr size_t kUpperLimit = 80;   // UpperShort looks at and returns this many
constexpr size_t kLongLimit = 8000;  // TrimLeftText and StripLeadingZeros keep this many
constexpr size_t kMaxPad = 255;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

unsigned HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

}  // namespace

std::string UpperShort(std::string_view text) {
  return cp::UpperCp1252Text(text.substr(0, kUpperLimit));
}

std::string IntToShort(int32_t value) { return std::to_string(value); }

// One index runs through blanks, sign, prefix and digits. A trailing blank counts as a bad digit,
// so "12 " fails.
bool ParseWholeNumber(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Stops empty text, a lone sign and a bare "$" or "0x", which would otherwise pass the digit
  // loops as 0.
  if (i == text.size()) return false;

  if (hex) {
    uint32_t pattern = 0;
    int significant = 0;
    for (; i < text.size(); ++i) {
      if (!IsHexDigit(text[i])) return false;
      // Leading zeros do not count: "$00000000FF" is 255, while a ninth significant digit fails
      // before the shift could push out the top bits.
      if (significant > 0 || text[i] != '0') ++significant;
      if (significant > 8) return false;
      pattern = (pattern << 4) | HexValue(text[i]);
    }
    // Unsigned negation wraps, so "-$1" becomes FFFFFFFF and is stored as -1, the same value
    // "$FFFFFFFF" gives.
    if (negative) pattern = 0u - pattern;
    value = static_cast<int32_t>(pattern);
    return true;
  }

  // Accumulate in 64 bits; stop as soon as the magnitude leaves the 32-bit range.
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    // Testing after each digit keeps the 64-bit sum from overflowing however long the text is.
    // "2147483648" fails, "-2147483648" passes.
    if (magnitude > limit) return false;
  }
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

std::string RemoveBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

std::string TrimRightText(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::string TrimLeftText(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return std::string(text.substr(start, kLongLimit));
}

// A text of zeros only becomes empty, not "0".
std::string StripLeadingZeros(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && text[start] == '0') ++start;
  return std::string(text.substr(start, kLongLimit));
}

std::string PadRightText(std::string_view text, int width) {
  std::string out(text);
  // The sign is tested before the cast, as a negative width would turn into a huge size. Width 300
  // for 10 characters adds 255 blanks, not 290.
  if (width > 0 && static_cast<size_t>(width) > text.size())
    out.append(std::min(static_cast<size_t>(width) - text.size(), kMaxPad), ' ');
  return out;
}

std::string TodayText() {
  const plat::LocalTime now = plat::NowLocal();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", now.day, now.month, now.year);
  return std::string(buf).substr(0, 10);
}

std::string NowText() {
  const plat::LocalTime now = plat::NowLocal();
  char separator = plat::TimeSeparator();
  // A zero byte printed by %c would end the text right after the hour.
  if (separator == '\0') separator = ':';
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d%c%02d", now.hour, separator, now.minute);
  return std::string(buf).substr(0, 5);
}
