// short_text.h - the small text helpers the whole program shares (8-bit
// Windows-1252 texts; "blank" is code 32 only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::string UpperShort(std::string_view text);
std::string IntToShort(int32_t value);
bool ParseWholeNumber(std::string_view text, int32_t& value);
std::string RemoveBlanks(std::string_view text);
std::string TrimRightText(std::string_view text);
std::string TrimLeftText(std::string_view text);
std::string StripLeadingZeros(std::string_view text);
std::string PadRightText(std::string_view text, int width);
std::string TodayText();
std::string NowText();
// Upper case of one Windows-1252 byte by the fixed table (a-z, à-þ except ÷, š œ ž ÿ).
unsigned char UpperCp1252(unsigned char c);
