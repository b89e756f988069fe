// codepage.h - Windows-1252 <-> Unicode, the one place where the program's 8-bit
// texts meet UTF-8 (terminal, host file names, the database).
#pragma once

#include <string>
#include <string_view>

namespace cp {

// The Unicode code point of a Windows-1252 byte (the five unassigned bytes 0x81,
// 0x8D, 0x8F, 0x90, 0x9D map to the C1 controls of the same value).
char32_t Cp1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a code point, or -1 when it has none.
int UnicodeToCp1252(char32_t cp);

// True when every byte is below 0x80: the same text in Windows-1252 and in UTF-8.
bool IsAscii(std::string_view text);

// Windows-1252 text as UTF-8.
std::string Cp1252ToUtf8(std::string_view text);
// UTF-8 text as Windows-1252; false (out untouched) when the text is not valid UTF-8
// or holds a character without a Windows-1252 form.
bool Utf8ToCp1252(std::string_view utf8, std::string& out);
// Bytes read as UTF-8 where they form valid sequences and as Windows-1252 elsewhere,
// given as UTF-8.
std::string MixedToUtf8(std::string_view bytes);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);
// UTF-16 bytes (no byte-order mark) as UTF-8: a trailing odd byte is dropped, an
// unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);
// Decodes one UTF-8 sequence at text[pos]; returns its length (0 when invalid) and
// the code point. Rejects overlong forms, surrogates and values above U+10FFFF.
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& cp);

// Upper case of one Windows-1252 byte by the fixed table (a-z, à-þ except ÷, š œ ž ÿ;
// ß and µ stay): the one case rule of the program's texts and of its file names.
inline unsigned char UpperCp1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
  }
}
// Every byte of the text by UpperCp1252, the whole length.
std::string UpperCp1252Text(std::string_view text);

}  // namespace cp
