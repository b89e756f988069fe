// files_names.h - the name rule of the Windows backend: program paths (Windows-1252,
// or a name's UTF-8 bytes when it has no Windows-1252 form) to and from the wide
// (UTF-16) paths of the Win32 API.
#pragma once

#include <string>
#include <string_view>

namespace plat::win {

// A Windows-1252 text as UTF-16 (the console title, patterns, plain texts).
std::wstring WideFromCp1252(std::string_view text);
// The program form of a wide path: each component in Windows-1252 when every
// character has a form there, else as its UTF-8 bytes; separators stay as they are.
std::string ProgramFromWide(std::wstring_view path);
// The wide path a program path addresses: each component's Windows-1252 reading
// when that exists (or nothing exists), else its UTF-8 reading when that exists.
std::wstring HostPath(std::string_view programPath);
// The form of a wide host path to hand to the file API: a short absolute path as it
// is; a longer one, or a relative one that grows long, fully normalised ("/", "." and
// ".." resolved) with the "\\?\" prefix ("\\?\UNC\" for shares), which lifts the
// 260-character limit. Already prefixed paths stay as they are.
std::wstring ApiPath(std::wstring_view hostPath);
// UTF-8 as UTF-16; false when the text is not UTF-8.
bool WideFromUtf8(std::string_view text, std::wstring& out);
// UTF-16 as UTF-8 (lone surrogates become U+FFFD).
std::string Utf8FromWide(std::wstring_view text);
// The system's text for an error code, in Windows-1252, without the final full stop.
std::string ReasonText(unsigned long error);

}  // namespace plat::win
