// Collation and separators of the user's locale on Win32.
#include "platform/platform.h"

#include <windows.h>

#include "platform/codepage.h"
#include "platform/win32/files_names.h"

namespace plat {
namespace {

// The first character of a locale value as a Windows-1252 byte; fallback when the
// value is empty or has no such form.
char LocaleChar(LCTYPE type, char fallback) {
  wchar_t value[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, type, value, 8) <= 1) return fallback;
  // The narrow no-break space of some locales has no Windows-1252 form: the
  // no-break space stands in for it.
  int b = cp::UnicodeToCp1252(value[0] == 0x202F ? 0xA0 : value[0]);
  return b < 0 ? fallback : static_cast<char>(b);
}

}  // namespace

// The sort key of CompareStringW with NORM_IGNORECASE: comparing keys byte by byte
// orders texts as CompareString does.
std::string CollationKey(std::string_view text) {
  std::wstring wide = win::WideFromCp1252(text);
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  int n = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, wide.data(), length,
                       nullptr, 0);
  if (n <= 0) return {};
  std::string key(static_cast<size_t>(n), '\0');
  n = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, wide.data(), length,
                   reinterpret_cast<wchar_t*>(key.data()), n);
  key.resize(n > 0 ? static_cast<size_t>(n) : 0);
  while (!key.empty() && key.back() == '\0') key.pop_back();
  return key;
}

// The system's sort rules change with its updates, and it tells no version here.
std::string CollationIdentity() { return {}; }

char DecimalSeparator() { return LocaleChar(LOCALE_SDECIMAL, '.'); }
char ThousandsSeparator() { return LocaleChar(LOCALE_STHOUSAND, 0); }
char TimeSeparator() { return LocaleChar(LOCALE_STIME, ':'); }

}  // namespace plat
