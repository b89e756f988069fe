// The command line and the standard streams on Win32.
#include "platform/platform.h"

#include <windows.h>

#include "platform/win32/files_names.h"

namespace plat {
namespace {

// Calls write(rest, done) until all is written; false with the reason when a call fails.
template <typename View, typename Write>
bool WriteWhole(View rest, Write write, std::string* reason) {
  while (!rest.empty()) {
    DWORD done = 0;
    if (!write(rest, done) || done == 0) {
      if (reason) *reason = win::ReasonText(GetLastError());
      return false;
    }
    rest.remove_prefix(done);
  }
  return true;
}

bool WriteHandle(DWORD which, std::string_view utf8, std::string* reason) {
  HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) {
    if (reason) *reason = "keine Standardausgabe";
    return false;
  }
  DWORD mode = 0;
  if (GetConsoleMode(h, &mode)) {
    // A console shows UTF-16 whatever its code page.
    std::wstring wide;
    if (!win::WideFromUtf8(utf8, wide)) wide = win::WideFromCp1252(utf8);
    return WriteWhole(std::wstring_view(wide), [h](std::wstring_view rest, DWORD& done) {
      return WriteConsoleW(h, rest.data(), static_cast<DWORD>(rest.size()), &done, nullptr) != 0;
    }, reason);
  }
  // A file or a pipe gets Windows line ends.
  std::string bytes;
  for (char c : utf8) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return WriteWhole(std::string_view(bytes), [h](std::string_view rest, DWORD& done) {
    return ::WriteFile(h, rest.data(), static_cast<DWORD>(rest.size()), &done, nullptr) != 0;
  }, reason);
}

}  // namespace

// The C runtime gives the arguments in the ANSI code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc && argv[i]; ++i) {
    const int n = MultiByteToWideChar(CP_ACP, 0, argv[i], -1, nullptr, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, argv[i], -1, wide.data(), n);
    if (!wide.empty()) wide.pop_back();  // the terminating zero
    args.push_back(win::Utf8FromWide(wide));
  }
  return args;
}

bool WriteStandardOutput(std::string_view utf8, std::string* reason) {
  return WriteHandle(STD_OUTPUT_HANDLE, utf8, reason);
}

bool WriteStandardError(std::string_view utf8) { return WriteHandle(STD_ERROR_HANDLE, utf8, nullptr); }

std::string CollationLibraryVersion() { return {}; }

}  // namespace plat
