// settings_file.cpp - the settings file: its first text, reading and rewriting one key
// line, and turning a raw value into its text.
//
// The file is read whole and worked on in memory; only the line of the key being
// written changes, every other byte (header, comments, unknown keys, LF-only line ends)
// stays as the user left it, and a line written keeps the file's line ends.
#include <algorithm>
#include <vector>

#include "base/short_text.h"
#include "base/text_file.h"
#include "platform/codepage.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

// The documentation header of a new settings file, one entry per line.
constexpr const char* kHeaderLines[] = {
    "; Parameter = Wert Beschreibung:",
    ";",
    "; Sektion [Programm]",
    ";",
    ";   Sprache [deutsch]: z.Z. immer deutsch",
    ";   Maus [ohne|mit]: z.Z. immer ohne",
    ";   Einf\xFCgeModi [einf\xFCgen|\xFC" "berschreiben]: setzt den Einf\xFCgemodus beim Programm-Start",
    ";   CursorNormalLines [Linien]: 25: Mitteldicker UnderScore Cursor, 10: sehr d\xFCnner Underscore Cursor",
    ";   Protokoll \xFC" "berschreiben [\xFC" "berschreiben|anh\xE4ngen]: Protokoll bei jedem Programmstart",
    ";     \xFC" "berschreiben (neu anlegen) oder ans alte Protokoll anh\xE4ngen, Vorgabe ist anh\xE4ngen",
    ";   PrintScreenNr [Ganzzahl]: Start-Nr f\xFCr PrintSreen-Datei \"M<Nr>.TXT\"",
    ";   WarteZeit1-5 [ms]: z.Z. unbenutzt",
    ";     (Die Wartezeiten sind z.B. nur dazu da, um auf dem Bildschirm Aktionen erkennen zu k\xF6nnen.)",
    ";   Quelle:  Such-Startpfad                 z.B. D:\\",
    ";   Zieldb:  Name der Media.db ohne Pfad    z.B. katalog.db",
    ";   Table:   Table in der Media.db          z.B. MovieData",
    ";   AutoStart: [FALSE|TRUE] TRUE = ohne weitere Abfrage beim Programmstart sofort konvertieren",
    ";",
    "",
    "; Bei \xC4nderung von Werten darauf achten, da\xDF bei Werten vorangehende und nachfolgende Leerzeichen",
    "; ignoriert werden. Sollen Leerzeichen Wirkung haben, mu\xDF der Wert in Anf\xFChrungsstriche (\")",
    "; eingeklammert werden (<Parameter>=\" <Wert> \") oder die Leerzeichen als <32> geschrieben werden. Zur",
    "; Sicherheit sollten auch Werte, die g\xFCltige Leerzeichen enthalten, in Anf\xFChrungsstriche (\") eingeklammert",
    "; werden (Z.B. bei Druckernamen und Verzeichnissen, wie z.B. Drucker=\"HP LaserJet\").",
    "; Gro\xDF/Klein-Schreibung ist bei Parametern unbedeutend, kann aber bei den Werten von Bedeutung sein sein.",
    ";",
    "; Parameter=Werte Zeilen Syntax: <Parameter> = [\"]<Wert>[\"][;<Kommentar>]",
    ";",
    "; <Wert> kann Zeichen in dezimaler Zeichencodierung enthalten, diese werden als <dec-Code>",
    "; eingef\xFCgt und meinen den dezimalen Code des Zeichens (Z.B. <75> f\xFCr K) entspr. der verwendeten",
    "; Zeichentabelle. Damit sind auch nichtdruckbare Zeichen m\xF6glich  (z.B. <13><10> f\xFCr CR/LF). Der",
    "; Dec-Code kann f\xFChrende Nullen enthalten. Die in den Ini-Dateien verwendeten Syntax-Zeichen",
    "; ([]<>\";=) und evtl. Leerzeichen m\xFCssen innerhalb von Werten immer in Zeichencodierung geschrieben werden:",
    "; [ als <91>, ] als <93>, < als <60>, > als <62>, \" als <34>, ; als <59>, = als <61> und Leerzeichen als <32>",
    "; Ausnahmen sind die evtl. Werte-f\xFChrenden und -abschlie\xDF" "enden \" (\"<Wert>\"). Diese werden immer",
    "; direkt als \" geschrieben sowie Leerzeichen, wenn der Wert in \" gesetzt ist.",
    ";",
    "; Eigene Kommentare sollten hier im Header geschrieben werden, k\xF6nnen allerdings auch hinter",
    "; Werten eingef\xFCgt werden, dann aber ohne Gew\xE4hr f\xFCr den Erhalt bei einem Datei-Update.",
    "; Kommentare beginnen mit einem Semikolon (;) und gelten bis zum Zeilenende.",
    "",
    "",
};

constexpr size_t kRawValueLimit = 2047;  // longer raw values are cut, as the INI layer always did
constexpr size_t kEscapeRestLimit = 255;

// One line of the file: where its text starts and ends, and where its line end ends.
struct LineSpan {
  size_t start = 0;
  size_t textEnd = 0;  // before CR LF / LF
  size_t end = 0;      // after the line end
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::vector<LineSpan> SplitLines(std::string_view bytes) {
  std::vector<LineSpan> lines;
  // A byte-order mark belongs to no line: the first line is what follows it.
  size_t start = bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0;
  while (start < bytes.size()) {
    LineSpan line;
    line.start = start;
    const size_t lf = bytes.find('\n', start);
    if (lf == std::string_view::npos) {
      line.textEnd = line.end = bytes.size();
    } else {
      line.end = lf + 1;
      line.textEnd = (lf > start && bytes[lf - 1] == '\r') ? lf - 1 : lf;
    }
    lines.push_back(line);
    start = line.end;
  }
  return lines;
}

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return UpperCp1252(static_cast<unsigned char>(x)) == UpperCp1252(static_cast<unsigned char>(y));
  });
}

bool IsSectionLine(std::string_view text, std::string_view& name) {
  text = TrimBlanks(text);
  if (text.empty() || text.front() != '[') return false;
  const size_t close = text.find(']');
  if (close == std::string_view::npos) return false;
  name = TrimBlanks(text.substr(1, close - 1));
  return true;
}

bool IsKeyLine(std::string_view text, std::string_view& key, std::string_view& raw) {
  const std::string_view trimmed = TrimBlanks(text);
  if (!trimmed.empty() && trimmed.front() == ';') return false;
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  key = TrimBlanks(text.substr(0, eq));
  raw = TrimBlanks(text.substr(eq + 1)).substr(0, kRawValueLimit);
  return true;
}

// Where a key stands in a file: the first matching key line, and the last non-empty
// line of the first block of the section (the section line itself when it is empty).
struct KeyPlace {
  const LineSpan* keyLine = nullptr;
  std::string_view raw;
  const LineSpan* sectionEnd = nullptr;
};

KeyPlace FindKey(std::string_view bytes, const std::vector<LineSpan>& lines, std::string_view section,
                 std::string_view key) {
  KeyPlace place;
  const std::string wanted = ReadAsProgramText(TrimBlanks(key));
  bool inSection = false;
  bool firstBlock = false;
  for (const LineSpan& line : lines) {
    const std::string_view text = bytes.substr(line.start, line.textEnd - line.start);
    std::string_view name, lineKey, raw;
    if (IsSectionLine(text, name)) {
      inSection = EqualIgnoringCase(ReadAsProgramText(name), section);
      firstBlock = inSection && place.sectionEnd == nullptr;
      if (firstBlock) place.sectionEnd = &line;
      continue;
    }
    if (!inSection) continue;
    if (firstBlock && !text.empty()) place.sectionEnd = &line;
    if (place.keyLine == nullptr && IsKeyLine(text, lineKey, raw) &&
        EqualIgnoringCase(ReadAsProgramText(lineKey), wanted)) {
      place.keyLine = &line;
      place.raw = raw;
    }
  }
  return place;
}

void AppendLine(std::string& out, std::string_view text, std::string_view lineEnd = "\r\n") {
  out += text;
  // A CR the text ends in (an old comment's, from a last line ended by CR alone) stays
  // text: behind it an LF alone would read as one CR LF line end.
  if (lineEnd == "\n" && !text.empty() && text.back() == '\r') lineEnd = "\r\n";
  out += lineEnd;
}

std::string_view LineEndOf(std::string_view bytes, const LineSpan& line) {
  return bytes.substr(line.textEnd, line.end - line.textEnd);
}

// The line end an editor saved the file with, taken from its first line that has one:
// a line the program adds must not mix CR LF into a file of LF lines (or the reverse).
std::string_view FileLineEnd(std::string_view bytes, const std::vector<LineSpan>& lines) {
  for (const LineSpan& line : lines)
    if (line.end != line.textEnd) return LineEndOf(bytes, line);
  return "\r\n";
}

// A value must stay on its line: line breaks go into the file as escapes, which the
// reader turns back into the same characters.
std::string EscapeLineBreaks(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\r')
      out += "<13>";
    else if (c == '\n')
      out += "<10>";
    else
      out += c;
  }
  return out;
}

// The character an escape code stands for; false when the escape vanishes.
bool EscapeCharacter(std::string_view code, char& c) {
  const std::string digits = StripLeadingZeros(code);
  int32_t number = 0;
  if (ParseWholeNumber(digits, number)) {
    if (number <= 0) return false;
    c = static_cast<char>(static_cast<uint32_t>(number) & 0xFF);
    return true;
  }
  static constexpr struct {
    const char* name;
    char character;
  } kNames[] = {{"ESC", 27}, {"FF", 12}, {"CR", 13}, {"LF", 10}, {"CTRLD", 4}, {"EOT", 4}};
  const std::string upper = UpperShort(digits);
  for (const auto& named : kNames) {
    if (upper.find(named.name) != std::string::npos) {
      c = named.character;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string ReadAsProgramText(std::string_view bytes) {
  std::string text;
  if (!cp::IsAscii(bytes) && cp::Utf8ToCp1252(bytes, text)) return text;
  // Not UTF-8, or UTF-8 of characters without a Windows-1252 form: the bytes are the
  // program's text (such a name is carried as its UTF-8 bytes).
  return std::string(bytes);
}

bool IsUtf8SettingsFile(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return true;
  return !cp::IsAscii(bytes) && cp::MixedToUtf8(bytes) == bytes;  // valid UTF-8 throughout
}

bool HasSettingsSection(std::string_view bytes, std::string_view section) {
  for (const LineSpan& line : SplitLines(bytes)) {
    std::string_view name;
    if (IsSectionLine(bytes.substr(line.start, line.textEnd - line.start), name) &&
        EqualIgnoringCase(ReadAsProgramText(name), section))
      return true;
  }
  return false;
}

void WriteSettingsFile(std::string_view path) {
  std::string text;
  for (const char* line : kHeaderLines) AppendLine(text, line);
  AppendLine(text, "[Programm]");
  AppendLine(text, "Sprache = deutsch");
  AppendLine(text, "Maus = ohne");
  AppendLine(text, std::string("Einf\xFCgeModi = ") + (Settings.InsertMode ? "einf\xFCgen" : "\xFC" "berschreiben"));
  AppendLine(text, "CursorNormalLines = " + IntToShort(Settings.CursorNormalLines));
  AppendLine(text, "PrintScreenNr = " + IntToShort(Settings.PrintScreenNr));
  AppendLine(text, std::string("Protokoll \xFC" "berschreiben = ") +
                       (Settings.OverwriteProtocol ? "\xFC" "berschreiben" : "anh\xE4ngen"));
  for (size_t i = 0; i < Settings.WaitTimes.size(); ++i)
    AppendLine(text, "WarteZeit" + IntToShort(static_cast<int32_t>(i + 1)) + " = " +
                         IntToShort(Settings.WaitTimes[i]));
  for (const char* key : {"Quelle", "Zieldb", "Table ", "SQLFile", "Folder in UTF8 codieren", "AutoStart"})
    AppendLine(text, std::string(key) + " = ");

  // Without a settings file the program runs on its defaults and tries again next
  // start, so neither a failed create nor a failed write is reported.
  plat::File* f = plat::OpenFile(path, plat::OpenMode::Create);
  if (f == nullptr) return;
  plat::WriteFile(f, text.data(), text.size());
  plat::CloseFile(f);
}

std::string ParseSettingValue(std::string_view raw) {
  std::string_view text = raw.substr(0, raw.find(';'));
  const std::string trimmed = TrimLeftText(TrimRightText(text));
  text = trimmed;
  if (!text.empty() && text.front() == '"') text.remove_prefix(1);
  if (!text.empty() && text.back() == '"') text.remove_suffix(1);
  if (text.empty()) return {};

  std::string out;
  std::string_view rest = text;
  for (;;) {
    const size_t open = rest.find('<');
    const size_t close = rest.find('>');
    if (open == std::string_view::npos || close == std::string_view::npos || open > close) break;
    out.append(rest.substr(0, open));
    char c = 0;
    if (EscapeCharacter(rest.substr(open + 1, close - open - 1), c)) out += c;
    rest = rest.substr(close + 1, kEscapeRestLimit);
  }
  out.append(rest);
  return out;
}

std::string QuoteValue(std::string_view text) {
  if (text.empty()) return {};
  std::string out(text);
  if (out.front() != '"') out.insert(out.begin(), '"');
  if (out.back() != '"') out += '"';
  return out;
}

std::string ReadStringIn(std::string_view bytes, std::string_view section, std::string_view key,
                         std::string_view defaultValue) {
  const std::vector<LineSpan> lines = SplitLines(bytes);
  const KeyPlace place = FindKey(bytes, lines, section, key);
  return std::string(place.keyLine != nullptr ? place.raw : defaultValue);
}

std::string ReadString(std::string_view path, std::string_view section, std::string_view key,
                       std::string_view defaultValue) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return std::string(defaultValue);
  return ReadStringIn(bytes, section, key, defaultValue);
}

void WriteString(std::string_view path, std::string_view section, std::string_view key,
                 std::string_view value) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    plat::DirEntry entry;
    if (plat::FindEntry(path, entry)) throw IoError(std::string(path), "cannot be read");
    bytes.clear();  // no file yet: it is created with the section and the key
  }
  const std::vector<LineSpan> lines = SplitLines(bytes);
  const KeyPlace place = FindKey(bytes, lines, section, key);
  const std::string_view lineEnd = FileLineEnd(bytes, lines);
  const std::string keyText = std::string(key) + "=" + std::string(value);

  std::string out;
  if (place.keyLine != nullptr) {
    // The rewritten line keeps its own line end (a last line without one gets the file's).
    const std::string_view own = LineEndOf(bytes, *place.keyLine);
    out = bytes.substr(0, place.keyLine->start);
    AppendLine(out, keyText, own.empty() ? lineEnd : own);
    out += bytes.substr(place.keyLine->end);
  } else if (place.sectionEnd != nullptr) {
    const size_t at = place.sectionEnd->end;
    out = bytes.substr(0, at);
    if (place.sectionEnd->textEnd == at) out += lineEnd;
    AppendLine(out, keyText, lineEnd);
    out += bytes.substr(at);
  } else {
    out = bytes;
    if (!out.empty() && out.back() != '\n') out += lineEnd;
    AppendLine(out, "[" + std::string(section) + "]", lineEnd);
    AppendLine(out, keyText, lineEnd);
  }

  // The whole new text takes the old one's place in one durable step: a full disk or a
  // crash mid-write must never leave the user's settings cut off.
  std::string reason;
  if (!plat::RewriteFile(path, out, &reason)) throw IoError(std::string(path), reason);
}

void WriteSettingValue(std::string_view path, std::string_view section, std::string_view key,
                       std::string_view value) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) bytes.clear();
  const std::string raw = ReadStringIn(bytes, section, key, "");
  const size_t semicolon = raw.find(';');
  const std::string comment = semicolon == std::string::npos ? "" : " " + raw.substr(semicolon);
  // The new line is written in the file's own encoding; the comment kept is its bytes.
  std::string keyText = std::string(key) + " ", text = EscapeLineBreaks(value);
  std::string encoded = text;
  const bool utf8File = IsUtf8SettingsFile(bytes);
  if (utf8File) {
    keyText = cp::MixedToUtf8(keyText);
    encoded = cp::MixedToUtf8(text);
  }
  // Windows-1252 letters that happen to spell UTF-8 ("Ã¼") would come back as another
  // text. In a UTF-8 file each of their bytes goes in as a character of its own.
  // Otherwise the last non-ASCII byte goes in as an escape: the line is then no UTF-8,
  // so the reader takes every other byte as it stands, and the text behind the escape
  // stays short (the reader cuts it at 255 characters).
  if (ReadAsProgramText(encoded) != text && utf8File) encoded = cp::Cp1252ToUtf8(text);
  if (ReadAsProgramText(encoded) != text) {
    size_t last = text.size();
    while (last > 0 && static_cast<unsigned char>(text[last - 1]) < 0x80) --last;
    if (last > 0)
      encoded = text.substr(0, last - 1) + "<" +
                IntToShort(static_cast<unsigned char>(text[last - 1])) + ">" + text.substr(last);
  }
  WriteString(path, section, keyText, " " + encoded + comment);
}
