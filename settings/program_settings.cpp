// program_settings.cpp - the global settings record and how it is loaded.
#include "base/path_helpers.h"
#include "base/short_text.h"
#include "base/text_file.h"
#include "base/texts.h"
#include "settings/settings.h"

SettingsRecord Settings;

namespace {

constexpr std::string_view kSection = "Programm";

// The number a value text holds, when it holds one; its low 16 bits are what counts.
bool ReadNumber16(const std::string& text, uint16_t& value) {
  int32_t number = 0;
  if (text.empty() || !ParseWholeNumber(text, number)) return false;
  value = static_cast<uint16_t>(static_cast<uint32_t>(number) & 0xFFFF);
  return true;
}

char UpperFirst(const std::string& text) {
  const char c = text.front();
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool HoldsTrue(const std::string& text) {
  return UpperShort(std::string_view(text).substr(0, 255)).find("TRUE") != std::string::npos;
}

// A switch that the player's own file does not have: on only when it says TRUE.
bool SaysTrue(const std::string& text) { return text.size() == 4 && UpperShort(text) == "TRUE"; }

bool IsLetter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  if (c >= 0xC0) return c != 0xD7 && c != 0xF7;  // not the multiplication and division signs
  return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

// A key's value in the section: the part before its comment, read as written (UTF-8 or
// Windows-1252); the comment cannot change how.
std::string SettingValueIn(std::string_view bytes, std::string_view key) {
  const std::string raw = ReadStringIn(bytes, kSection, key, "");
  return ParseSettingValue(ReadAsProgramText(raw.substr(0, raw.find(';'))));
}

}  // namespace

bool IsPlainTableName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

SettingsLoadResult LoadSettings(std::string_view path) {
  SettingsLoadResult result;
  if (!PathExists(path)) {
    WriteSettingsFile(path);
    return result;
  }
  // A file that cannot be read counts as one without keys: the defaults stay, and the
  // caller says why.
  std::string bytes;
  if (!ReadWholeFile(path, bytes, &result.Reason)) {
    bytes.clear();
    result.Unreadable = true;
  } else {
    result.Reason.clear();
    result.NoSection = !HasSettingsSection(bytes, kSection);
  }
  auto value = [&](std::string_view key) { return SettingValueIn(bytes, key); };

  if (const std::string text = value("Einf\xFCgeModi"); !text.empty())
    Settings.InsertMode = UpperFirst(text) == 'E';
  if (uint16_t n = 0; ReadNumber16(value("CursorNormalLines"), n) && n >= 1 && n <= 98)
    Settings.CursorNormalLines = static_cast<uint8_t>(n);
  if (uint16_t n = 0; ReadNumber16(value("PrintScreenNr"), n) && n >= 1 && n <= 9998)
    Settings.PrintScreenNr = n;
  if (const std::string text = value("Protokoll \xFC" "berschreiben"); !text.empty())
    Settings.OverwriteProtocol = UpperFirst(text) != 'A';
  for (size_t i = 0; i < Settings.WaitTimes.size(); ++i)
    ReadNumber16(value("WarteZeit" + IntToShort(static_cast<int32_t>(i + 1))), Settings.WaitTimes[i]);
  Settings.Quelle = value("Quelle");
  // "/" separates folders on every system the program runs on: "../x.db" is x.db too.
  std::string zieldb = value("Zieldb");
  zieldb.erase(0, zieldb.find_last_of('/') + 1);
  const SplitPath db = SplitFileName(zieldb);
  Settings.Zieldb = db.name + db.extension;
  Settings.Table = value("Table ");
  Settings.SQLFile = value("SQLFile");
  Settings.FolderAsUtf8 = HoldsTrue(value("Folder in UTF8 codieren"));
  Settings.AutoStart = HoldsTrue(value("AutoStart"));
  Settings.ReadNfo = SaysTrue(value("NFO lesen"));
  return result;
}

Language ReadLanguageSetting(std::string_view path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return Language::German;
  return LanguageNamed(SettingValueIn(bytes, "Sprache"));
}
