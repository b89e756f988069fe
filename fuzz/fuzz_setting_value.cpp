// Arbitrary raw values through ParseSettingValue and QuoteValue, and a start path
// written with WriteSettingValue and read back by LoadSettings.
#include <string>

#include "fuzz/fuzz_console.h"
#include "fuzz/fuzz_files.h"
#include "settings/settings.h"

namespace {

// Values the reader takes back unchanged once they are quoted: no comment sign, no
// escape brackets, no double quote at either end (the quotes would be eaten).
bool QuotesBackUnchanged(std::string_view x) {
  return x.find_first_of(";<>") == std::string_view::npos && !x.empty() && x.front() != '"' &&
         x.back() != '"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string raw(reinterpret_cast<const char*>(data), size);

  // Parsing never grows a text: an escape stands for at most one character.
  const std::string parsed = ParseSettingValue(raw);
  FUZZ_CHECK(parsed.size() <= raw.size());
  // No comment survives, and the text after the first escape is cut at 255.
  const std::string_view beforeComment = std::string_view(raw).substr(0, raw.find(';'));
  FUZZ_CHECK(parsed.size() <= beforeComment.size());

  const std::string quoted = QuoteValue(raw);
  if (!raw.empty()) FUZZ_CHECK(quoted.front() == '"' && quoted.back() == '"');
  FUZZ_CHECK(quoted.size() <= raw.size() + 2);
  if (QuotesBackUnchanged(raw)) FUZZ_CHECK(ParseSettingValue(quoted) == raw);

  // The conversion dialogue's way of remembering a start path: quoted into the file,
  // found again at the next start.
  if (raw.size() <= 200 && QuotesBackUnchanged(raw) && raw.find_first_of("\r\n") == std::string::npos) {
    fuzzfiles::Scratch& dir = fuzzfiles::Folder();
    const std::string path = dir.program + "value.INI";
    fuzzfiles::WriteHostFile(dir.host / "value.INI",
                             "[Programm]\r\nQuelle = \"D:\\Alt\" ; alter Pfad\r\nZieldb = a.db\r\n");
    WriteSettingValue(path, "Programm", "Quelle", QuoteValue(raw));
    Settings = SettingsRecord{};
    LoadSettings(path);
    FUZZ_CHECK(Settings.Quelle == raw);
    FUZZ_CHECK(Settings.Zieldb == "a.db");
  }
  return 0;
}
