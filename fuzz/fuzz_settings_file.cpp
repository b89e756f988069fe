// Arbitrary bytes as the settings file: LoadSettings, then one key line rewritten.
// Input: key selector byte, value bytes up to 0xFF, then the file's bytes.
#include <string>
#include <vector>

#include "fuzz/fuzz_console.h"
#include "fuzz/fuzz_files.h"
#include "platform/codepage.h"
#include "settings/settings.h"

namespace {

constexpr const char* kKeys[] = {"Quelle", "PrintScreenNr", "Zieldb", "Table ", "AutoStart",
                                 "Einf\xFCgeModi", "WarteZeit3", "Neu"};

std::string Trim(std::string_view s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
    out.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return out;
}

// The rewrite changed one line, or added the key line (with its section line, and a
// line end for a last line that had none); every other line kept its bytes and order.
void CheckOnlyKeyLineChanged(std::string_view before, std::string_view after) {
  if (before == after) return;  // the line already read so
  std::vector<std::string_view> a = Lines(before), b = Lines(after);
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  const size_t goneLines = a.size() - head - tail, newLines = b.size() - head - tail;
  FUZZ_CHECK(goneLines <= 1);
  FUZZ_CHECK(newLines >= 1 && newLines <= 3);
  if (goneLines == 1 && newLines >= 2) {
    // Only an unended last line may come back, with its line end added.
    std::string_view old = a[head];
    FUZZ_CHECK(old.back() != '\n' && b[head].substr(0, old.size()) == old);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzfiles::Reader in{data, size};
  const std::string key = kKeys[in.Byte() % (sizeof kKeys / sizeof kKeys[0])];
  const std::string value(in.Piece(0xFF));
  const std::string file(in.Rest());

  fuzzfiles::Scratch& dir = fuzzfiles::Folder();
  const std::filesystem::path host = dir.host / "vorla-sql.INI";
  const std::string path = dir.program + "vorla-sql.INI";
  fuzzfiles::WriteHostFile(host, file);

  Settings = SettingsRecord{};
  const SettingsLoadResult load = LoadSettings(path);
  FUZZ_CHECK(fuzzfiles::ReadHostFile(host) == file);  // loading writes nothing
  FUZZ_CHECK(!load.Unreadable);
  // Without the section nothing is taken: the caller names the file instead.
  FUZZ_CHECK(load.NoSection == !HasSettingsSection(file, "Programm"));
  if (load.NoSection) FUZZ_CHECK(Settings.Zieldb.empty() && Settings.Table.empty() && Settings.Quelle.empty());
  FUZZ_CHECK(Settings.CursorNormalLines >= 1 && Settings.CursorNormalLines <= 98);
  FUZZ_CHECK(Settings.PrintScreenNr >= 1 && Settings.PrintScreenNr <= 9998);
  // Zieldb is a file name: no folder part, whichever separator wrote it.
  FUZZ_CHECK(Settings.Zieldb.find_first_of("\\/") == std::string::npos);

  const std::string oldRaw = ReadString(path, "Programm", key, "");
  WriteSettingValue(path, "Programm", key, value);
  const std::string after = fuzzfiles::ReadHostFile(host);
  CheckOnlyKeyLineChanged(file, after);
  // A UTF-8 file stays UTF-8 (or plain ASCII, when the rewritten line held its only
  // other characters): the rewritten line takes the file's encoding.
  const bool utf8 = IsUtf8SettingsFile(file);
  if (utf8) FUZZ_CHECK(IsUtf8SettingsFile(after) || cp::IsAscii(after));

  // What ReadString finds now is the value as written (line breaks as escapes, in the
  // file's encoding; where that would read back as another text, in a UTF-8 file each
  // byte as a character, else the last non-ASCII byte as an escape) with the old
  // comment kept behind it.
  std::string text;
  for (char c : value) text += c == '\r' ? "<13>" : c == '\n' ? "<10>" : std::string(1, c);
  std::string written = utf8 ? cp::MixedToUtf8(text) : text;
  if (ReadAsProgramText(written) != text && utf8) written = cp::Cp1252ToUtf8(text);
  if (ReadAsProgramText(written) != text) {
    size_t last = text.size();
    while (last > 0 && static_cast<unsigned char>(text[last - 1]) < 0x80) --last;
    FUZZ_CHECK(last > 0);
    written = text.substr(0, last - 1) + "<" +
              std::to_string(static_cast<unsigned char>(text[last - 1])) + ">" + text.substr(last);
  }
  const size_t semicolon = oldRaw.find(';');
  if (semicolon != std::string::npos) written += " " + oldRaw.substr(semicolon);
  FUZZ_CHECK(ReadString(path, "Programm", key, "") == Trim(" " + written).substr(0, 2047));
  return 0;
}
