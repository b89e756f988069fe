// settings.h - the program's settings record, the settings file and its paths.
//
// Owns the global `Settings` (filled once by LoadSettings, then read directly; the
// driver hands the editor mode and the capture number to the console kit and writes
// PrintScreenNr back after a capture) and the program paths derived at start from the
// running program file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/texts.h"

struct SettingsRecord {
  bool InsertMode = true;
  uint8_t CursorNormalLines = 25;
  uint16_t PrintScreenNr = 1;
  bool OverwriteProtocol = true;
  std::array<uint16_t, 5> WaitTimes{250, 100, 250, 250, 250};
  std::string Quelle;
  std::string Zieldb;
  std::string Table;
  std::string SQLFile;
  bool FolderAsUtf8 = false;
  bool AutoStart = false;
  bool ReadNfo = false;  // "NFO lesen": also the shapes media managers write
};

extern SettingsRecord Settings;

// Program paths, set by DeriveProgramPaths (module start-up of the driver).
extern std::string ProgramPath;
extern std::string ProgramFolder;   // ends in a backslash
extern std::string ProgramFileName;
extern std::string BareProgramName;
extern std::string SettingsPath;
extern std::string ChooserStatePath;
extern std::string ProtocolPath;
void DeriveProgramPaths(std::string_view programPath);

// What loading found wrong with an existing file; the defaults stay in that case.
struct SettingsLoadResult {
  bool Unreadable = false;  // a folder, no permission, a read error
  bool NoSection = false;   // read, but no section [Programm] (a UTF-16 file, say)
  std::string Reason;       // the system's reason when unreadable
  bool Ok() const { return !Unreadable && !NoSection; }
};
// Fills Settings from the file, or creates the file with the defaults when it is
// missing. Never throws and never rewrites an existing file.
SettingsLoadResult LoadSettings(std::string_view path);
// The language the file's key "Sprache" names; German when the file or the key is
// missing or cannot be read. Read once at start, before the file is loaded.
Language ReadLanguageSetting(std::string_view path);
// A table name goes into SQL text as it is: only a plain identifier is taken (letters,
// Windows-1252 ones included, digits and "_", not starting with a digit).
bool IsPlainTableName(std::string_view name);
// A new settings file: documentation header and one line per key with the values
// Settings holds now. Fails silently (the program then runs on its defaults).
void WriteSettingsFile(std::string_view path);
std::string ParseSettingValue(std::string_view raw);
std::string QuoteValue(std::string_view text);
// Rewrites the key's line as "key = value", keeping a comment the old value had.
// Throws IoError when the file cannot be read or written.
void WriteSettingValue(std::string_view path, std::string_view section, std::string_view key,
                       std::string_view value);
// The raw value of the key in the section (blanks at its ends removed), or the default.
std::string ReadString(std::string_view path, std::string_view section, std::string_view key,
                       std::string_view defaultValue);
// A settings text (a line, a value) as the program's text: UTF-8 as the user wrote it,
// in Windows-1252 where every character has a form there; anything else as its bytes.
std::string ReadAsProgramText(std::string_view bytes);
// The file is UTF-8: it has a byte-order mark, or it holds non-ASCII text that is all
// valid UTF-8. Lines the program writes into such a file are UTF-8 too.
bool IsUtf8SettingsFile(std::string_view bytes);
bool HasSettingsSection(std::string_view bytes, std::string_view section);
// ReadString on file content already read.
std::string ReadStringIn(std::string_view fileBytes, std::string_view section, std::string_view key,
                         std::string_view defaultValue);
// Writes "key=value" exactly as passed: replaces the key's line, or adds it at the end
// of the section (adding the section when missing). Throws IoError.
void WriteString(std::string_view path, std::string_view section, std::string_view key,
                 std::string_view value);
