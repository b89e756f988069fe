// locale.cpp - collation keys, number and time separators and the local clock on
// POSIX, from the user's locale.
#include <langinfo.h>
#include <locale.h>
#include <time.h>
#include <unicode/ucol.h>
#include <unicode/uversion.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/codepage.h"
#include "platform/platform.h"

namespace plat {
namespace {

// The locale the user asked for in the environment, as POSIX looks it up for one category.
std::string UserLocaleName(const char* category) {
  for (const char* var : {"LC_ALL", category, "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) return value;
  }
  return {};
}

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> the root collation "".
std::string IcuLocaleName(std::string name) {
  name = name.substr(0, name.find_first_of(".@"));
  if (name == "C" || name == "POSIX") return {};
  return name;
}

struct Collator {
  UCollator* handle = nullptr;
  Collator() {
    UErrorCode status = U_ZERO_ERROR;
    std::string name = IcuLocaleName(UserLocaleName("LC_COLLATE"));
    handle = ucol_open(name.c_str(), &status);
    if (U_FAILURE(status)) {
      status = U_ZERO_ERROR;
      handle = ucol_open("", &status);
    }
    if (!handle) return;
    // Case ignored, accents not; "\" and blanks keep their place, so the files of one
    // folder never interleave with a sibling folder's.
    ucol_setStrength(handle, UCOL_SECONDARY);
    ucol_setAttribute(handle, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  }
  ~Collator() {
    if (handle) ucol_close(handle);
  }
};

// The user's numeric and time conventions; the "C" locale when none is set or installed.
locale_t UserLocale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "C", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}

// One Windows-1252 character of a UTF-8 separator; the narrow no-break space that some
// locales group digits with becomes the no-break space; fallback when there is none.
char SeparatorChar(const char* utf8, char fallback) {
  if (!utf8 || !*utf8) return fallback;
  char32_t c;
  std::string_view text = utf8;
  size_t n = cp::DecodeUtf8(text, 0, c);
  if (n == 0 || n != text.size()) return fallback;
  if (c == 0x202F) c = 0xA0;
  int b = cp::UnicodeToCp1252(c);
  return b < 0 ? fallback : static_cast<char>(b);
}

const Collator& TheCollator() {
  static Collator collator;
  return collator;
}

void Widen(std::string_view text, std::u16string& wide) {
  wide.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    wide[i] = static_cast<char16_t>(cp::Cp1252ToUnicode(static_cast<unsigned char>(text[i])));
}

}  // namespace

std::string CollationKey(std::string_view text) {
  const Collator& collator = TheCollator();
  if (!collator.handle) return std::string(text);
  // Buffers kept for the run: a sort computes a key for every path of a large tree.
  thread_local std::u16string wide;
  thread_local std::string key;
  Widen(text, wide);
  const UChar* src = reinterpret_cast<const UChar*>(wide.data());
  int32_t srcLength = static_cast<int32_t>(wide.size());
  if (key.size() < wide.size() * 3 + 16) key.resize(wide.size() * 3 + 16);
  int32_t n = ucol_getSortKey(collator.handle, src, srcLength,
                              reinterpret_cast<uint8_t*>(key.data()),
                              static_cast<int32_t>(key.size()));
  if (n > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<size_t>(n));
    n = ucol_getSortKey(collator.handle, src, srcLength,
                        reinterpret_cast<uint8_t*>(key.data()), n);
  }
  // Without the terminating zero.
  return std::string(key.data(), n > 0 ? static_cast<size_t>(n - 1) : 0);
}

char DecimalSeparator() {
  locale_t loc = UserLocale();
  return loc ? SeparatorChar(nl_langinfo_l(RADIXCHAR, loc), '.') : '.';
}

char ThousandsSeparator() {
  locale_t loc = UserLocale();
  return loc ? SeparatorChar(nl_langinfo_l(THOUSEP, loc), 0) : 0;
}

char TimeSeparator() {
  // The first character after the hours in the locale's time format ("%H:%M:%S").
  locale_t loc = UserLocale();
  const char* format = loc ? nl_langinfo_l(T_FMT, loc) : nullptr;
  if (!format) return ':';
  const char* hour = std::strpbrk(format, "HIkl");
  if (!hour || hour == format || hour[-1] != '%') return ':';
  char c = hour[1];
  return (c && c != '%') ? c : ':';
}

LocalTime NowLocal() {
  time_t now = time(nullptr);
  struct tm t;
  if (!localtime_r(&now, &t)) return {};
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::string CollationIdentity() {
  const Collator& collator = TheCollator();
  if (!collator.handle) return {};
  UVersionInfo rules;
  ucol_getVersion(collator.handle, rules);
  char text[U_MAX_VERSION_STRING_LENGTH] = {};
  u_versionToString(rules, text);
  UErrorCode status = U_ZERO_ERROR;
  const char* locale = ucol_getLocaleByType(collator.handle, ULOC_ACTUAL_LOCALE, &status);
  return CollationLibraryVersion() + " " + text + " " +
         (U_SUCCESS(status) && locale ? locale : "?");
}

std::string CollationLibraryVersion() {
  UVersionInfo version;
  u_getVersion(version);
  char text[U_MAX_VERSION_STRING_LENGTH] = {};
  u_versionToString(version, text);
  return std::string("ICU ") + text;
}

}  // namespace plat
