/*
 * Converts text between Windows-1252, UTF-8 and UTF-16, with single code points as the meeting
 * point. Each text function walks its input, turns a byte or sequence into a code point and hands
 * that to AppendUtf8 or UnicodeToCp1252. DecodeUtf8 is the strict gate: a length of 0 makes
 * Utf8ToCp1252 give up, while MixedToUtf8 takes the byte as Windows-1252 instead. There is no
 * shared state but a constant table for 0x80..0x9F, read in both directions.
 */
#include "platform/codepage.h"

namespace cp {

bool IsAscii(std::string_view text) {
  for (unsigned char b : text)
    if (b >= 0x80) return false;
  return true;
}

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
  // 0x80 finds 0x20AC in the table; 0x81 finds 0 and falls through to its own value.
  if (byte >= 0x80 && byte < 0xA0 && kHigh[byte - 0x80] != 0) return kHigh[byte - 0x80];
  return byte;
}

int UnicodeToCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  // U+20AC sits at index 0 and gives 0x80. Skipping the zero entries keeps the unassigned slots
  // out of the search.
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == c) return 0x80 + i;
  // U+0081 returns to byte 0x81, so every byte survives the round trip. U+0080 gives -1, as its
  // slot belongs to the euro sign.
  if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] == 0) return static_cast<int>(c);
  return -1;
}

std::string UpperCp1252Text(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

size_t DecodeUtf8(std::string_view s, size_t pos, char32_t& out) {
  const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  if (pos >= s.size()) return 0;
  unsigned char lead = byteAt(pos);
  size_t len;
  char32_t c;
  if (lead < 0x80) {
    out = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    c = lead & 0x07;
  } else {
    // Left over are stray continuation bytes, 0xC0 and 0xC1, which could only begin overlong
    // forms, and 0xF5 and up, which lie beyond U+10FFFF.
    return 0;
  }
  if (pos + len > s.size()) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((byteAt(pos + i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byteAt(pos + i) & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 would decode to 0, and ED A0 80 to the
  // surrogate U+D800.
  if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  out = c;
  return len;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  const size_t units = bytes.size() / 2;
  const auto unit = [&](size_t k) -> char32_t {
    const auto hi = static_cast<unsigned char>(bytes[2 * k + (bigEndian ? 0 : 1)]);
    const auto lo = static_cast<unsigned char>(bytes[2 * k + (bigEndian ? 1 : 0)]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  std::string out;
  out.reserve(units + units / 2);
  for (size_t k = 0; k < units; ++k) {
    char32_t c = unit(k);
    if (c >= 0xD800 && c <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 &&
        unit(k + 1) <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra step of k keeps the
      // low half from being read again as unpaired.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
      ++k;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (unsigned char ch : text) AppendUtf8(out, Cp1252ToUnicode(ch));
  return out;
}

bool Utf8ToCp1252(std::string_view utf8, std::string& out) {
  std::string result;
  result.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t c;
    size_t len = DecodeUtf8(utf8, pos, c);
    if (len == 0) return false;
    int byte = UnicodeToCp1252(c);
    if (byte < 0) return false;
    result += static_cast<char>(byte);
    pos += len;
  }
  // Assigned only after the whole text converted, so a failure midway leaves out untouched.
  out = std::move(result);
  return true;
}

std::string MixedToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (size_t pos = 0; pos < bytes.size();) {
    char32_t c;
    size_t len = DecodeUtf8(bytes, pos, c);
    if (len > 0) {
      out.append(bytes.substr(pos, len));
      pos += len;
    } else {
      // Only one byte is given up, so decoding can pick up again at the next: E4 62 is a cut-off
      // sequence and becomes "äb".
      AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(bytes[pos])));
      ++pos;
    }
  }
  return out;
}

}  // namespace cp
