/*
 * Translates names between the program's byte strings and the UTF-16 the Win32 API takes, and
 * turns system error codes into text. Both path directions split at separators and pick an
 * encoding per component, so one path can mix Windows-1252 and UTF-8 parts. Going to wide, the
 * choice can depend on what is on disk, so HostPath may query the file system and its result can
 * change as files come and go. ApiPath then deals with length alone and leaves the encoding
 * settled.
 */
#include "platform/win32/files_names.h"

#include <windows.h>

#include <algorithm>

#include "platform/codepage.h"

namespace plat::win {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Decodes one code point of UTF-16 at text[i]; advances i.
char32_t NextCodePoint(std::wstring_view text, size_t& i) {
  char32_t c = text[i++];
  // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 + (0x3D
  // << 10) + 0x200 = 0x1F600. The bounds test keeps a high surrogate at the end of the text from
  // reading past it.
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
    return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  if (c >= 0xD800 && c <= 0xDFFF) return 0xFFFD;
  return c;
}

void AppendWide(std::wstring& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<wchar_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (c >> 10));
    out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  }
}

std::string ComponentFromWide(std::wstring_view name) {
  std::string latin;
  for (size_t i = 0; i < name.size();) {
    int b = cp::UnicodeToCp1252(NextCodePoint(name, i));
    // One character without a Windows-1252 form discards the bytes gathered so far, so a component
    // is never half in one encoding and half in the other.
    if (b < 0) return Utf8FromWide(name);
    latin += static_cast<char>(b);
  }
  return latin;
}

// The UTF-8 reading of a component; false when it is ASCII only or not UTF-8, so
// that only the Windows-1252 reading is left.
bool Utf8Reading(std::string_view component, std::wstring& out) {
  return !cp::IsAscii(component) && WideFromUtf8(component, out);
}

// Any failed query counts as absent, access errors included.
bool Exists(const std::wstring& path) {
  return GetFileAttributesW(ApiPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Below this length every file call takes a path as it is (CreateDirectory's limit is
// MAX_PATH less room for an 8.3 name).
constexpr size_t kShortPath = MAX_PATH - 12;

bool IsAbsolute(std::wstring_view path) {
  return (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2])) ||
         (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]));
}

}  // namespace

std::wstring WideFromCp1252(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (unsigned char b : text) out += static_cast<wchar_t>(cp::Cp1252ToUnicode(b));
  return out;
}

bool WideFromUtf8(std::string_view text, std::wstring& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    size_t n = cp::DecodeUtf8(text, i, c);
    // On failure, out keeps the part decoded so far, so callers must not use it.
    if (n == 0) return false;
    AppendWide(out, c);
    i += n;
  }
  return true;
}

std::string Utf8FromWide(std::wstring_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) cp::AppendUtf8(out, NextCodePoint(text, i));
  return out;
}

std::string ProgramFromWide(std::wstring_view path) {
  std::string out;
  size_t start = 0;
  // The extra pass at i == size handles the last component, which has no separator after it.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    out += ComponentFromWide(path.substr(start, i - start));
    if (i < path.size()) out += static_cast<char>(path[i]);
    start = i + 1;
  }
  return out;
}

std::wstring HostPath(std::string_view path) {
  std::wstring out;
  std::wstring utf8;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    // out holds the parents as already resolved, so a component is looked up below the folder
    // really chosen. The bytes C3 A4 become "ä" only if "Ã¤" is missing there and "ä" exists.
    if (i < path.size() && path[i] != '\\' && path[i] != '/') continue;
    std::string_view component = path.substr(start, i - start);
    std::wstring latin = WideFromCp1252(component);
    // Only a component that reads as UTF-8 beyond ASCII has two readings; the file
    // system decides between them.
    if (Utf8Reading(component, utf8) && !Exists(out + latin) && Exists(out + utf8))
      out += utf8;
    else
      out += latin;
    if (i < path.size()) out += static_cast<wchar_t>(path[i]);
    start = i + 1;
  }
  return out;
}

std::wstring ApiPath(std::wstring_view hostPath) {
  std::wstring path(hostPath);
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return path;
  // Normalising only ever shortens an absolute path.
  if (path.size() < kShortPath && IsAbsolute(path)) return path;
  std::wstring full(std::max<size_t>(path.size() + MAX_PATH, 2 * MAX_PATH), L'\0');
  for (;;) {
    // On success the count excludes the terminating null, so it is below the buffer size;
    // otherwise it is the size needed, null included, and the loop retries with that.
    DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  if (full.size() < kShortPath) return path;
  // The two leading backslashes give way to the prefix: \\server\share\x becomes
  // \\?\UNC\server\share\x.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string ReasonText(unsigned long error) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, hence the LocalFree below. Inserts stay unexpanded because no
  // arguments are passed for them.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n > 0 && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.'))
    text.pop_back();
  if (text.empty()) return "Fehler " + std::to_string(error);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    int b = cp::UnicodeToCp1252(NextCodePoint(text, i));
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

}  // namespace plat::win
