// files_names.cpp - host names (UTF-8) in program form and back, case folding and
// Windows wildcards.
#include <unicode/uchar.h>

#include "platform/codepage.h"
#include "platform/posix/files_map.h"

namespace plat::posix {
namespace {

// Characters a Windows name cannot hold (controls, \ : * ? " < > |) travel as
// U+F000 + code, as file servers do.
constexpr char32_t kPrivateBase = 0xF000;

bool IsWindowsForbidden(char32_t c) {
  // Control characters too: a CR or LF in a name would split the run files' lines.
  if (c >= 1 && c < 32) return true;
  switch (c) {
    case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return false;
  }
}

char32_t FromPrivate(char32_t c) {
  if (c >= kPrivateBase && c < kPrivateBase + 0x80 && IsWindowsForbidden(c - kPrivateBase))
    return c - kPrivateBase;
  return c;
}

// Upper case by the fixed Windows-1252 table where the character has a form there;
// any other character by simple upper-casing.
char32_t FoldChar(char32_t c) {
  if (c < 0x80) return cp::UpperCp1252(static_cast<unsigned char>(c));
  const int byte = cp::UnicodeToCp1252(c);
  if (byte >= 0) return cp::Cp1252ToUnicode(cp::UpperCp1252(static_cast<unsigned char>(byte)));
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

bool DecodeAllUtf8(std::string_view text, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    size_t n = cp::DecodeUtf8(text, i, c);
    if (n == 0) return false;
    out += c;
    i += n;
  }
  return true;
}

std::u32string Cp1252Chars(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (unsigned char b : text) out += cp::Cp1252ToUnicode(b);
  return out;
}

}  // namespace

std::u32string HostNameChars(std::string_view hostName) {
  std::u32string out;
  out.reserve(hostName.size());
  for (size_t i = 0; i < hostName.size();) {
    char32_t c;
    size_t n = cp::DecodeUtf8(hostName, i, c);
    if (n == 0) {
      c = cp::Cp1252ToUnicode(static_cast<unsigned char>(hostName[i]));
      n = 1;
    }
    out += IsWindowsForbidden(c) ? kPrivateBase + c : c;
    i += n;
  }
  return out;
}

std::string ProgramName(std::string_view hostName) {
  bool plain = true;
  for (unsigned char b : hostName)
    if (b >= 0x80 || IsWindowsForbidden(b)) plain = false;
  if (plain) return std::string(hostName);  // the common case costs a copy

  std::u32string chars = HostNameChars(hostName);
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    int b = cp::UnicodeToCp1252(c);
    if (b < 0) {
      out.clear();
      for (char32_t u : chars) cp::AppendUtf8(out, u);
      return out;
    }
    out += static_cast<char>(b);
  }
  return out;
}

int HostNameCandidates(std::string_view programName, std::string out[2]) {
  if (cp::IsAscii(programName)) {
    out[0].assign(programName);
    return 1;
  }
  out[0].clear();
  for (char32_t c : Cp1252Chars(programName)) cp::AppendUtf8(out[0], c);
  std::u32string chars;
  if (!DecodeAllUtf8(programName, chars)) return 1;
  out[1].clear();
  for (char32_t c : chars) cp::AppendUtf8(out[1], FromPrivate(c));
  return out[1] == out[0] ? 1 : 2;
}

std::u32string FoldChars(std::u32string_view chars) {
  std::u32string out(chars);
  for (char32_t& c : out) c = FoldChar(c);
  return out;
}

int ProgramNameFolds(std::string_view programName, std::u32string out[2]) {
  out[0] = FoldChars(Cp1252Chars(programName));
  if (cp::IsAscii(programName)) return 1;
  std::u32string chars;
  if (!DecodeAllUtf8(programName, chars)) return 1;
  out[1] = FoldChars(chars);
  return out[1] == out[0] ? 1 : 2;
}

bool WildcardMatch(std::u32string_view pattern, std::u32string_view name) {
  // Greedy match with one backtrack point: linear for the patterns the program uses.
  size_t p = 0, n = 0, starP = std::u32string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u32string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

}  // namespace plat::posix
