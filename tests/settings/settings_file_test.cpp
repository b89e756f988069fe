/*
 * Checks the text side of the settings file, byte for byte: making a new file, finding a key's raw
 * text, decoding it, and rewriting a single line. ReadString returns what stands behind the equals
 * sign, still with quotes, comment and escapes, and ParseSettingValue turns that into the value.
 * In the other direction QuoteValue adds quotes and WriteSettingValue puts the text into its line,
 * leaving the rest of the file alone. The later tests join both directions, to show that a value
 * comes back as it was written, whatever the encoding of the file.
 */
#include <gtest/gtest.h>

#include "base/text_file.h"
#include "settings/settings.h"
#include "temp_folder.h"

namespace {

// A new settings file with the default values, line by line.
const std::string kNewFile =
    "; Parameter = Wert Beschreibung:\r\n"  // 1
    ";\r\n"  // 2
    "; Sektion [Programm]\r\n"  // 3
    ";\r\n"  // 4
    ";   Sprache [deutsch]: z.Z. immer deutsch\r\n"  // 5
    ";   Maus [ohne|mit]: z.Z. immer ohne\r\n"  // 6
    ";   Einf\xFCgeModi [einf\xFCgen|\xFC" "berschreiben]: setzt den Einf\xFCgemodus beim Programm-Start\r\n"  // 7
    ";   CursorNormalLines [Linien]: 25: Mitteldicker UnderScore Cursor, 10: sehr d\xFCnner Underscore Cursor\r\n"  // 8
    ";   Protokoll \xFC" "berschreiben [\xFC" "berschreiben|anh\xE4ngen]: Protokoll bei jedem Programmstart\r\n"  // 9
    ";     \xFC" "berschreiben (neu anlegen) oder ans alte Protokoll anh\xE4ngen, Vorgabe ist anh\xE4ngen\r\n"  // 10
    ";   PrintScreenNr [Ganzzahl]: Start-Nr f\xFCr PrintSreen-Datei \"M<Nr>.TXT\"\r\n"  // 11
    ";   WarteZeit1-5 [ms]: z.Z. unbenutzt\r\n"  // 12
    ";     (Die Wartezeiten sind z.B. nur dazu da, um auf dem Bildschirm Aktionen erkennen zu k\xF6nnen.)\r\n"  // 13
    ";   Quelle:  Such-Startpfad                 z.B. D:\\\r\n"  // 14
    ";   Zieldb:  Name der Media.db ohne Pfad    z.B. katalog.db\r\n"  // 15
    ";   Table:   Table in der Media.db          z.B. MovieData\r\n"  // 16
    ";   AutoStart: [FALSE|TRUE] TRUE = ohne weitere Abfrage beim Programmstart sofort konvertieren\r\n"  // 17
    ";\r\n"  // 18
    "\r\n"  // 19
    "; Bei \xC4nderung von Werten darauf achten, da\xDF bei Werten vorangehende und nachfolgende Leerzeichen\r\n"  // 20
    "; ignoriert werden. Sollen Leerzeichen Wirkung haben, mu\xDF der Wert in Anf\xFChrungsstriche (\")\r\n"  // 21
    "; eingeklammert werden (<Parameter>=\" <Wert> \") oder die Leerzeichen als <32> geschrieben werden. Zur\r\n"  // 22
    "; Sicherheit sollten auch Werte, die g\xFCltige Leerzeichen enthalten, in Anf\xFChrungsstriche (\") eingeklammert\r\n"  // 23
    "; werden (Z.B. bei Druckernamen und Verzeichnissen, wie z.B. Drucker=\"HP LaserJet\").\r\n"  // 24
    "; Gro\xDF/Klein-Schreibung ist bei Parametern unbedeutend, kann aber bei den Werten von Bedeutung sein sein.\r\n"  // 25
    ";\r\n"  // 26
    "; Parameter=Werte Zeilen Syntax: <Parameter> = [\"]<Wert>[\"][;<Kommentar>]\r\n"  // 27
    ";\r\n"  // 28
    "; <Wert> kann Zeichen in dezimaler Zeichencodierung enthalten, diese werden als <dec-Code>\r\n"  // 29
    "; eingef\xFCgt und meinen den dezimalen Code des Zeichens (Z.B. <75> f\xFCr K) entspr. der verwendeten\r\n"  // 30
    "; Zeichentabelle. Damit sind auch nichtdruckbare Zeichen m\xF6glich  (z.B. <13><10> f\xFCr CR/LF). Der\r\n"  // 31
    "; Dec-Code kann f\xFChrende Nullen enthalten. Die in den Ini-Dateien verwendeten Syntax-Zeichen\r\n"  // 32
    "; ([]<>\";=) und evtl. Leerzeichen m\xFCssen innerhalb von Werten immer in Zeichencodierung geschrieben werden:\r\n"  // 33
    "; [ als <91>, ] als <93>, < als <60>, > als <62>, \" als <34>, ; als <59>, = als <61> und Leerzeichen als <32>\r\n"  // 34
    "; Ausnahmen sind die evtl. Werte-f\xFChrenden und -abschlie\xDF" "enden \" (\"<Wert>\"). Diese werden immer\r\n"  // 35
    "; direkt als \" geschrieben sowie Leerzeichen, wenn der Wert in \" gesetzt ist.\r\n"  // 36
    ";\r\n"  // 37
    "; Eigene Kommentare sollten hier im Header geschrieben werden, k\xF6nnen allerdings auch hinter\r\n"  // 38
    "; Werten eingef\xFCgt werden, dann aber ohne Gew\xE4hr f\xFCr den Erhalt bei einem Datei-Update.\r\n"  // 39
    "; Kommentare beginnen mit einem Semikolon (;) und gelten bis zum Zeilenende.\r\n"  // 40
    "\r\n"  // 41
    "\r\n"  // 42
    "[Programm]\r\n"  // 43
    "Sprache = deutsch\r\n"  // 44
    "Maus = ohne\r\n"  // 45
    "Einf\xFCgeModi = einf\xFCgen\r\n"  // 46
    "CursorNormalLines = 25\r\n"  // 47
    "PrintScreenNr = 1\r\n"  // 48
    "Protokoll \xFC" "berschreiben = \xFC" "berschreiben\r\n"  // 49
    "WarteZeit1 = 250\r\n"  // 50
    "WarteZeit2 = 100\r\n"  // 51
    "WarteZeit3 = 250\r\n"  // 52
    "WarteZeit4 = 250\r\n"  // 53
    "WarteZeit5 = 250\r\n"  // 54
    "Quelle = \r\n"  // 55
    "Zieldb = \r\n"  // 56
    "Table  = \r\n"  // 57
    "SQLFile = \r\n"  // 58
    "Folder in UTF8 codieren = \r\n"  // 59
    "AutoStart = \r\n"  // 60
    ;

// WriteSettingsFile takes its values from the global Settings, so a test that changes them would
// alter the files of later tests without the reset on both sides.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Settings = SettingsRecord{}; }
  void TearDown() override { Settings = SettingsRecord{}; }
  TempFolder dir;
};

// Swaps the first match only, so the searched text must be long enough to miss similar words in
// the header comments of kNewFile.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // An ASSERT macro cannot stand in a function that returns a value. The test therefore goes on
  // after a failure, and the check below keeps replace from throwing on a position that does not
  // exist.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TEST_F(SettingsFileTest, NewFileHoldsTheHeaderAndTheDefaults) {
  WriteSettingsFile(dir.Path("vorla-sql.INI"));
  EXPECT_EQ(dir.Get("vorla-sql.INI"), kNewFile);
}

TEST_F(SettingsFileTest, NewFileTakesTheValuesTheSettingsHoldButNoTexts) {
  Settings.InsertMode = false;
  Settings.OverwriteProtocol = false;
  Settings.PrintScreenNr = 17;
  Settings.WaitTimes[4] = 0;
  // Quelle and AutoStart are set but have no replacement below: a new file leaves these lines
  // empty whatever the record holds.
  Settings.Quelle = "D:\\Filme";
  Settings.AutoStart = true;
  WriteSettingsFile(dir.Path("s.INI"));
  // "Modi = " is found in the key line alone, since the header has a bracket behind the name. The
  // other replacements rely on the equals sign in the same way.
  std::string expected = Replace(kNewFile, "Modi = einf\xFCgen", "Modi = \xFC" "berschreiben");
  expected = Replace(expected, "PrintScreenNr = 1\r", "PrintScreenNr = 17\r");
  expected = Replace(expected, "schreiben = \xFC" "berschreiben", "schreiben = anh\xE4ngen");
  // The array counts from 0 and the keys from 1, so WaitTimes[4] belongs to WarteZeit5.
  expected = Replace(expected, "WarteZeit5 = 250", "WarteZeit5 = 0");
  EXPECT_EQ(dir.Get("s.INI"), expected);
}

TEST_F(SettingsFileTest, NewFileReplacesAnOldOneAndFailsSilently) {
  // The old file is longer than the new text, so any rest of it left standing would show up as x
  // behind the last line.
  dir.Put("s.INI", std::string(100000, 'x'));
  WriteSettingsFile(dir.Path("s.INI"));
  EXPECT_EQ(dir.Get("s.INI"), kNewFile);
  // No error reaches the caller here, unlike WriteSettingValue, which throws an IoError for the
  // same path. The missing folder must not be made on the way.
  EXPECT_NO_THROW(WriteSettingsFile(dir.Path("missing\\s.INI")));
  EXPECT_FALSE(dir.Has("missing"));
}

TEST(ParseSettingValue, HandlesCommentsQuotesAndEscapes) {
  // The rows fix the order of the steps. The comment is cut first, even inside quotes, so "a;b" in
  // quotes gives a. Blanks and then quotes are taken off next, which keeps quoted blanks, while
  // tabs stay. Escapes come last, so <59> can still give a semicolon. Codes are cut to 8 bits:
  // <321> is 321 - 256 = 65, an A. <FF> is the name of the form feed, whereas <Xff> is the hex
  // number 255. Unknown names and <0> vanish.
  struct Case {
    std::string raw, value;
  } cases[] = {
      {"D:\\Filme ; alter Pfad", "D:\\Filme"},
      {"\" D:\\ \"", " D:\\ "},
      {"  plain  ", "plain"},
      {"Movie<32>Data", "Movie Data"},
      {"<13><10>", "\r\n"},
      {"<CRLF>", "\r"},
      {"<crlf>", "\r"},
      {"< ESC >", "\x1B"},
      {"a<FF>b<LF><eot><CtrlD>", "a\x0C" "b\n\x04\x04"},
      {"<0>x<00>", "x"},
      {"<007>", "\x07"},
      {"<321>", "A"},
      {"<-5><abc>z", "z"},
      {"<$41><x41><0x41>", "AAA"},
      {"<Xff>", "\xFF"},
      {"a<b", "a<b"},
      {"a>b<32>", "a>b<32>"},
      {"<91>x<93> <60><62><34><59><61>", "[x] <>\";="},
      {"\"", ""},
      {"\"\"", ""},
      {"\"abc", "abc"},
      {"abc\"", "abc"},
      {"\"a;b\"", "a"},
      {"\";\"", ""},
      {"", ""},
      {"\ta\t", "\ta\t"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSettingValue(c.raw), c.value) << c.raw;
}

TEST(ParseSettingValue, KeepsAtMost255CharactersAfterAnEscape) {
  const std::string tail(300, 'y');
  // Of the 300 characters behind the escape 255 are kept, while the text before it does not count.
  // Without an escape nothing is cut, as the next line shows with 3000 characters.
  EXPECT_EQ(ParseSettingValue("x<65>" + tail), "xA" + tail.substr(0, 255));
  EXPECT_EQ(ParseSettingValue(std::string(3000, 'z')), std::string(3000, 'z'));
}

// Each end is looked at by itself, so a text with one quote gets just the other. An empty value
// stays empty instead of becoming a pair of quotes.
TEST(QuoteValue, AddsOnlyMissingQuotes) {
  EXPECT_EQ(QuoteValue(""), "");
  EXPECT_EQ(QuoteValue("D:\\Mein Film\\"), "\"D:\\Mein Film\\\"");
  EXPECT_EQ(QuoteValue("\"a"), "\"a\"");
  EXPECT_EQ(QuoteValue("a\""), "\"a\"");
  EXPECT_EQ(QuoteValue("\"a\""), "\"a\"");
  // Semicolons and angle brackets inside pass through unchanged. ParseSettingValue would cut this
  // result at the semicolon, so quoting alone does not protect such a value.
  EXPECT_EQ(QuoteValue("a;b<c>"), "\"a;b<c>\"");
}

TEST(ReadString, FindsTheFirstKeyLineOfTheSection) {
  using namespace std::string_literals;
  // The suffix s on the line with the NUL applies to all the literals joined with it, so the
  // string is built with its length and keeps the NUL. Without it the text would end there and the
  // later lines would be lost.
  const std::string file =
      "Quelle=before any section\r\n"
      "[Andere]\r\n"
      "Quelle=other section\r\n"
      "  [ programm ]  \r\n"
      "; Quelle=commented out\r\n"
      "  ;Table=commented out\r\n"
      "no equals sign\r\n"
      "  QUELLE   =   \"D:\\ a \" ; note  \r\n"
      "quelle=second\r\n"
      "Table     =MovieData\n"
      "Leer=\r\n"
      "Nul=a\0b\r\n"s
      "Long=" + std::string(3000, 'L') + "\r\n"
      "[Programm]\r\n"
      "Zieldb=second block\r\n"
      "Mark==x=y";
  // Section and key match without regard to case and outer blanks. Key lines before the section,
  // in another section or behind a semicolon do not count, but a second [Programm] block is
  // searched too, as Zieldb shows. The first equals sign splits the line, so "Mark==x=y" gives
  // "=x=y". Blanks around the raw text are dropped, and 3000 characters are cut to 2047.
  struct Case {
    const char* section;
    const char* key;
    std::string raw;
  } cases[] = {
      {"Programm", "Quelle", "\"D:\\ a \" ; note"},
      {"PROGRAMM", "quelle", "\"D:\\ a \" ; note"},
      {"Programm", "Table ", "MovieData"},
      {"Programm", "table", "MovieData"},
      {"Programm", "Leer", ""},
      {"Programm", "Nul", std::string("a\0b", 3)},
      {"Programm", "Long", std::string(2047, 'L')},
      {"Programm", "Zieldb", "second block"},
      {"Programm", "Mark", "=x=y"},
      {"Programm", "Missing", "default"},
      {"Andere", "quelle", "other section"},
      {"Fehlt", "Quelle", "default"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadStringIn(file, c.section, c.key, "default"), c.raw) << c.section << "/" << c.key;
}

TEST_F(SettingsFileTest, ReadStringOfAMissingFileGivesTheDefault) {
  // A file that does not exist gives the default, just as a missing key does.
  EXPECT_EQ(ReadString(dir.Path("none.INI"), "Programm", "Quelle", "d"), "d");
  dir.Put("s.INI", "[Programm]\r\nQuelle = x\r\n");
  EXPECT_EQ(ReadString(dir.Path("s.INI"), "Programm", "Quelle", ""), "x");
}

TEST_F(SettingsFileTest, WriteSettingValueChangesOneLineAndKeepsEveryOtherByte) {
  // The head mixes line ends and holds a byte that is not valid UTF-8, so any tidying or
  // converting of untouched lines would show in the comparison.
  const std::string head =
      "; my own notes \xFC\r\n"
      "\r\n"
      "[Programm]\n"
      "Unbekannt =  keep me ; yes\n";
  const std::string tail =
      "Quelle=\"D:\\\"\n"
      "\n"
      "[Sonst]\r\n"
      "PrintScreenNr = 99\r\n";
  // The same key also stands in [Sonst] with 99, which must not be touched.
  dir.Put("s.INI", head + "   printscreennr   =   3 ; Kommentar ;2\n" + tail);
  WriteSettingValue(dir.Path("s.INI"), "Programm", "PrintScreenNr", "4");
  // The line gets the key as the caller spells it and a single blank on each side of the equals
  // sign. The comment stays from its first semicolon on, with the blank before it, and so does the
  // line's own LF.
  EXPECT_EQ(dir.Get("s.INI"), head + "PrintScreenNr = 4 ; Kommentar ;2\n" + tail);

  WriteSettingValue(dir.Path("s.INI"), "Programm", "Quelle", QuoteValue("E:\\Neu Filme\\"));
  // The old Quelle line is the first one of tail, so the expected text takes tail from behind its
  // first line end.
  EXPECT_EQ(dir.Get("s.INI"), head + "PrintScreenNr = 4 ; Kommentar ;2\n" +
                                  "Quelle = \"E:\\Neu Filme\\\"\n" + tail.substr(tail.find('\n') + 1));
  EXPECT_EQ(ParseSettingValue(ReadString(dir.Path("s.INI"), "Programm", "Quelle", "")), "E:\\Neu Filme\\");
}

TEST_F(SettingsFileTest, KeyLinesAreRewrittenAndMissingKeysSectionsAndFilesAdded) {
  // Key and value have defaults, so most rows give just the text before and after. A missing key
  // goes behind the last line of its section that is not blank, and a missing section goes to the
  // end of the file. An unfinished last line gets its line end first, or the new text would run
  // into it. New lines take LF in a file that uses it and CR LF where there is no line end to
  // follow.
  struct Case {
    const char* what;
    std::string before, after;
    std::string key = "PrintScreenNr", value = "4";
  } cases[] = {
      {"key after the section's last line, before blank lines and the next section",
       "[Programm]\nQuelle=x\n\n\n[Sonst]\nPrintScreenNr=7\n",
       "[Programm]\nQuelle=x\nPrintScreenNr = 4\n\n\n[Sonst]\nPrintScreenNr=7\n"},
      {"key in an empty section",
       "[Programm]\r\n[Sonst]\r\n", "[Programm]\r\nPrintScreenNr = 4\r\n[Sonst]\r\n"},
      {"key after a last line without a line end",
       "[Programm]\nQuelle=x", "[Programm]\nQuelle=x\nPrintScreenNr = 4\n"},
      {"section at the end of the file",
       "; nur Kommentar\n[Program]\nPrintScreenNr=7", "; nur Kommentar\n[Program]\nPrintScreenNr=7\n"
       "[Programm]\nPrintScreenNr = 4\n"},
      {"key line rewritten at the end without a line end",
       "[Programm]\nPrintScreenNr=3", "[Programm]\nPrintScreenNr = 4\n"},
      {"without any line end the new lines get CR LF", "[Programm]", "[Programm]\r\nPrintScreenNr = 4\r\n"},
      {"a line keeps its own line end in a file of mixed ones",
       "[Programm]\r\nA=1\nPrintScreenNr=3\r\nB=2\n", "[Programm]\r\nA=1\nPrintScreenNr = 4\r\nB=2\n"},
      {"a UTF-8 file with LF line ends keeps them", "; f\xC3\xBCr mich\n[Programm]\nQuelle = D:\\\nAutoStart = TRUE\n",
       "; f\xC3\xBCr mich\n[Programm]\nQuelle = \"C:\\M\xC3\xBCller\\\"\nAutoStart = TRUE\n", "Quelle",
       "\"C:\\M\xFCller\\\""},
      {"empty file", "", "[Programm]\r\nPrintScreenNr = 4\r\n"},
      // A CR alone at the file's end is the comment's: behind it an LF would make it a line end.
      {"a last line ended by a CR alone keeps it in its comment",
       "[Programm]\nPrintScreenNr=3 ; alt\r", "[Programm]\nPrintScreenNr = 4 ; alt\r\r\n"},
      {"the Table key keeps its blank", "[Programm]\r\ntable=Alt\r\n",
       "[Programm]\r\nTable  = MovieData\r\n", "Table ", "MovieData"},
  };
  for (const auto& c : cases) {
    dir.Put("s.INI", c.before);
    WriteSettingValue(dir.Path("s.INI"), "Programm", c.key, c.value);
    EXPECT_EQ(dir.Get("s.INI"), c.after) << c.what;
  }
  // A missing file is made with just the section and the key, without the header that
  // WriteSettingsFile writes.
  WriteSettingValue(dir.Path("new.INI"), "Programm", "Quelle", "D:\\");
  EXPECT_EQ(dir.Get("new.INI"), "[Programm]\r\nQuelle = D:\\\r\n");
}

TEST_F(SettingsFileTest, WriteStringWritesKeyAndValueExactlyAsPassed) {
  dir.Put("s.INI", "[Programm]\nA = 1\n");
  // Finding the line ignores blanks and case, so " a " meets "A". Writing adds nothing of its own
  // except the equals sign, unlike WriteSettingValue, which puts a blank on each side.
  WriteString(dir.Path("s.INI"), "Programm", " a ", "  2 ");
  EXPECT_EQ(dir.Get("s.INI"), "[Programm]\n a =  2 \n");
}

TEST_F(SettingsFileTest, AValueCannotBreakItsLine) {
  // A folder name may hold line breaks on some systems; they must not become key lines.
  WriteSettingsFile(dir.Path("s.INI"));
  WriteSettingValue(dir.Path("s.INI"), "Programm", "Quelle", "C:\\a\r\nAutoStart=TRUE\n");
  // The line breaks are written as <13><10> and <10>, and reading turns them back, so the value
  // survives in full on one line.
  EXPECT_EQ(ParseSettingValue(ReadString(dir.Path("s.INI"), "Programm", "Quelle", "")),
            "C:\\a\r\nAutoStart=TRUE\n");
  // The empty text comes from the AutoStart line the file already had. "x" would mean that the key
  // was lost, and "TRUE" that the value had become a line of its own.
  EXPECT_EQ(ReadString(dir.Path("s.INI"), "Programm", "AutoStart", "x"), "");
  EXPECT_EQ(dir.Get("s.INI"),
            Replace(kNewFile, "Quelle = \r\n", "Quelle = C:\\a<13><10>AutoStart=TRUE<10>\r\n"));
}

TEST_F(SettingsFileTest, WriteSettingValueReportsAFileItCannotWrite) {
  EXPECT_THROW(WriteSettingValue(dir.Path("missing\\s.INI"), "Programm", "Quelle", "x"), IoError);
  // A folder under the file's name must be reported as well, not just a path that leads nowhere.
  std::filesystem::create_directory(dir.Host("folder.INI"));
  EXPECT_THROW(WriteSettingValue(dir.Path("folder.INI"), "Programm", "Quelle", "x"), IoError);
}

TEST_F(SettingsFileTest, WriteSettingValueLeavesAReadOnlyFileAlone) {
  dir.Put("ro.INI", "[Programm]\r\nQuelle=alt\r\n");
  std::filesystem::permissions(dir.Host("ro.INI"), std::filesystem::perms::owner_read);
  // Root may write in spite of the permissions, and then the test would prove nothing. Opening for
  // append tries this without changing the bytes.
  if (std::ofstream(dir.Host("ro.INI"), std::ios::app)) GTEST_SKIP() << "permissions do not bind this user";
  // A try block is used instead of EXPECT_THROW because the fields of the exception are checked
  // too. The path in it is the one the caller passed, in program form.
  try {
    WriteSettingValue(dir.Path("ro.INI"), "Programm", "Quelle", "neu");
    ADD_FAILURE() << "no IoError";
  } catch (const IoError& e) {
    EXPECT_EQ(e.path, dir.Path("ro.INI"));
    EXPECT_FALSE(e.reason.empty());
  }
  EXPECT_EQ(dir.Get("ro.INI"), "[Programm]\r\nQuelle=alt\r\n");

  std::filesystem::create_directory(dir.Host("ro"));
  // The folder can be entered and listed but not written in, so here it is the making of a new
  // file that fails.
  std::filesystem::permissions(dir.Host("ro"), std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_exec);
  EXPECT_THROW(WriteSettingValue(dir.Path("ro\\s.INI"), "Programm", "Quelle", "neu"), IoError);
  EXPECT_FALSE(dir.Has("ro/s.INI"));
}

// The line the program rewrites keeps the file's encoding: UTF-8 in a file an editor
// saved as UTF-8 (with or without a mark), Windows-1252 in the file the program made.
TEST_F(SettingsFileTest, ARewrittenLineKeepsTheFilesEncoding) {
  // The program holds the path in Windows-1252, with \xFC as one byte. In the UTF-8 file the same
  // letter must appear as the two bytes \xC3\xBC.
  const std::string quelle = "C:\\home\\anna\\Filme\\M\xFCller\\";
  const std::string head = "; Notizen f\xC3\xBCr mich\r\n[Programm]\r\n";
  const std::string tail = "Protokoll \xC3\xBC" "berschreiben = anh\xC3\xA4ngen\r\n";
  for (const std::string& mark : {std::string(), std::string("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(mark.empty() ? "without mark" : "with mark");
    dir.Put("s.INI", mark + head + "Quelle = D:\\ ; alt\r\n" + tail);
    WriteSettingValue(dir.Path("s.INI"), "Programm", "Quelle", QuoteValue(quelle));
    EXPECT_EQ(dir.Get("s.INI"),
              mark + head + "Quelle = \"C:\\home\\anna\\Filme\\M\xC3\xBCller\\\" ; alt\r\n" + tail);
    // ReadString gives the bytes as they stand in the file, so they must be converted to program
    // text before the value can be compared.
    EXPECT_EQ(ParseSettingValue(ReadAsProgramText(ReadString(dir.Path("s.INI"), "Programm", "Quelle", ""))),
              quelle);
  }
  // Windows-1252 letters that spell UTF-8 come back as they were, in either file, also
  // a long path full of them (the reader cuts the text behind an escape at 255).
  std::string longPath = "C:";
  while (longPath.size() < 240) longPath += "\\\xC3\xBC\xC3\xA4";
  // In Windows-1252 \xC3\xBC are two letters, but the same bytes are one letter in UTF-8. Written
  // as they are, they would be read back as \xFC. The long path grows by 5 bytes a round from 2
  // and stops at 242, the first length that is not below 240.
  for (const std::string& looksUtf8 : {std::string("C:\\\xC3\xBC\\"), longPath}) {
    // The first file has a lone \xFC and so counts as Windows-1252; the second is valid UTF-8 with
    // a letter beyond ASCII and counts as UTF-8.
    for (const std::string& before : {std::string("[Programm]\r\nQuelle = x ; f\xFCr\r\n"),
                                      std::string("[Programm]\r\nQuelle = M\xC3\xBCller\r\n")}) {
      dir.Put("s.INI", before);
      WriteSettingValue(dir.Path("s.INI"), "Programm", "Quelle", QuoteValue(looksUtf8));
      // Without the reset a load that skipped the key could still show the path from the round
      // before.
      Settings = SettingsRecord{};
      LoadSettings(dir.Path("s.INI"));
      EXPECT_EQ(Settings.Quelle, looksUtf8) << before;
    }
  }
  // The first-start file stays Windows-1252, the new line too.
  WriteSettingsFile(dir.Path("n.INI"));
  const std::string made = dir.Get("n.INI");
  // The header of the new file has single bytes such as \xFC that are not valid UTF-8, which is
  // why the line is written in Windows-1252 here.
  WriteSettingValue(dir.Path("n.INI"), "Programm", "Quelle", QuoteValue(quelle));
  std::string expected = made;
  const std::string empty = "Quelle = \r\n";
  expected.replace(expected.find(empty), empty.size(), "Quelle = \"" + quelle + "\"\r\n");
  EXPECT_EQ(dir.Get("n.INI"), expected);
}

TEST(SettingsEncoding, Utf8IsToldFromWindows1252) {
  // A file counts as UTF-8 if it has the mark, or if it has letters beyond ASCII and all of them
  // are valid UTF-8. One wrong byte in any line, even in a comment, decides for Windows-1252.
  struct Case {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"[Programm]\r\nQuelle = D:\\\r\n", false},  // ASCII: the program's own form
      {"\xEF\xBB\xBF[Programm]\r\n", true},
      {"Quelle = M\xC3\xBCller\r\n", true},
      {"Quelle = M\xFCller\r\n", false},
      {"; f\xFCr\r\nQuelle = M\xC3\xBCller\r\n", false},  // mixed: the file is Windows-1252
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8SettingsFile(c.bytes), c.utf8) << c.bytes;
  EXPECT_EQ(ReadAsProgramText("M\xC3\xBCller"), "M\xFCller");
  EXPECT_EQ(ReadAsProgramText("M\xFCller"), "M\xFCller");
  // The first character has no Windows-1252 form, so the text stays as it is as a whole: the
  // \xC3\xBC behind it is not converted either, although it could be on its own.
  EXPECT_EQ(ReadAsProgramText("\xE6\x9D\xB1 \xC3\xBC"), "\xE6\x9D\xB1 \xC3\xBC");
}
