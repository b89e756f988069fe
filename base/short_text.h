// short_text.h - the small text helpers the whole program shares (8-bit
// Windows-1252 texts; "blank" is code 32 only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"

// Upper case of one Windows-1252 byte by the fixed table (a-z, à-þ except ÷, š œ ž ÿ).
using cp::UpperCp1252;

// The first 80 characters only, upper-cased by UpperCp1252.
std::string UpperShort(std::string_view text);
std::string IntToShort(int32_t value);
// Decimal in the 32-bit range, or up to 8 hex digits after "$", "x" or "0x" taken as a
// 32-bit pattern; leading blanks and a sign allowed. False (value untouched) otherwise.
bool ParseWholeNumber(std::string_view text, int32_t& value);
std::string RemoveBlanks(std::string_view text);
std::string TrimRightText(std::string_view text);
// Also cuts the result to 8000 characters.
std::string TrimLeftText(std::string_view text);
// Also cuts the result to 8000 characters.
std::string StripLeadingZeros(std::string_view text);
// Adds at most 255 blanks.
std::string PadRightText(std::string_view text, int width);
// "DD.MM.YYYY"
std::string TodayText();
// "HH:MM" with the locale's time separator.
std::string NowText();
