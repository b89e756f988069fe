/*
 * Checks how the bytes of a settings file become the values in the global Settings record. The
 * fixture writes chosen bytes to s.INI in a temporary folder, lets LoadSettings read them and
 * hands back a copy of the record, which the tests compare with the defaults or with single
 * expected values. Because the record is global, it is put back to its defaults around each
 * fixture test and before each load by the helper. The last two tests need no record: they check
 * the rule for table names and the separate reading of the language.
 */
#include <gtest/gtest.h>

#include <functional>

#include "settings/settings.h"
#include "temp_folder.h"

namespace {

class LoadSettingsTest : public ::testing::Test {
 protected:
  // LoadSettings fills a global, so without the reset a test could pass or fail on values another
  // test left behind.
  void SetUp() override { Settings = SettingsRecord{}; }
  void TearDown() override { Settings = SettingsRecord{}; }

  // Loads a file of these bytes; the file must come out of loading unchanged.
  SettingsRecord Load(const std::string& bytes) {
    // Many cases run inside one test, where SetUp does not come between them. Starting from the
    // defaults keeps a value of the previous case from passing for one loaded here.
    Settings = SettingsRecord{};
    dir.Put("s.INI", bytes);
    EXPECT_NO_THROW(LoadSettings(dir.Path("s.INI")));
    // Compared with == inside EXPECT_TRUE, so a failure prints the short message and not two texts
    // that may be 100000 bytes long.
    EXPECT_TRUE(dir.Get("s.INI") == bytes) << "loading rewrote the file";
    // The return value is a copy, so a test can keep it while a later load changes the global.
    return Settings;
  }
  SettingsRecord LoadKey(const std::string& key, const std::string& value) {
    // An empty value gives a line such as "AutoStart = " with nothing behind the blank, the form a
    // new settings file has too.
    return Load("[Programm]\r\n" + key + " = " + value + "\r\n");
  }

  TempFolder dir;
};

// Numbers and two of the switches are compared with a freshly built record, so this check follows
// a changed default by itself. The first-start test therefore also pins the actual numbers.
void ExpectDefaults(const SettingsRecord& s) {
  const SettingsRecord d;
  EXPECT_EQ(s.InsertMode, d.InsertMode);
  EXPECT_EQ(s.CursorNormalLines, d.CursorNormalLines);
  EXPECT_EQ(s.PrintScreenNr, d.PrintScreenNr);
  EXPECT_EQ(s.OverwriteProtocol, d.OverwriteProtocol);
  EXPECT_EQ(s.WaitTimes, d.WaitTimes);
  EXPECT_EQ(s.Quelle, "");
  EXPECT_EQ(s.Zieldb, "");
  EXPECT_EQ(s.Table, "");
  EXPECT_EQ(s.SQLFile, "");
  EXPECT_FALSE(s.FolderAsUtf8);
  EXPECT_FALSE(s.AutoStart);
  EXPECT_FALSE(s.ReadNfo);
}

}  // namespace

TEST_F(LoadSettingsTest, FirstStartCreatesTheFileAndKeepsTheDefaults) {
  // No file of this name exists yet, so this load has to create it.
  LoadSettings(dir.Path("vorla-sql.INI"));
  ExpectDefaults(Settings);
  EXPECT_EQ(Settings.InsertMode, true);
  EXPECT_EQ(Settings.CursorNormalLines, 25);
  EXPECT_EQ(Settings.PrintScreenNr, 1);
  EXPECT_TRUE(Settings.OverwriteProtocol);
  EXPECT_EQ(Settings.WaitTimes, (std::array<uint16_t, 5>{250, 100, 250, 250, 250}));
  const std::string created = dir.Get("vorla-sql.INI");
  // The first line is 32 characters plus CR LF, which makes 34; the last one, "AutoStart = " plus
  // CR LF, makes 14. Both counts must follow any change to those lines.
  EXPECT_EQ(created.substr(0, 34), "; Parameter = Wert Beschreibung:\r\n");
  EXPECT_EQ(created.substr(created.size() - 14), "AutoStart = \r\n");

  // A second start reads that file and gets the same values.
  LoadSettings(dir.Path("vorla-sql.INI"));
  ExpectDefaults(Settings);
  EXPECT_EQ(dir.Get("vorla-sql.INI"), created);
}

TEST_F(LoadSettingsTest, AFileThatCannotBeCreatedLeavesTheDefaults) {
  // The folder "missing" is not there, so neither reading nor creating the file can work. The load
  // must still end without an exception.
  EXPECT_NO_THROW(LoadSettings(dir.Path("missing\\s.INI")));
  ExpectDefaults(Settings);
}

TEST_F(LoadSettingsTest, EachKeyAcceptsWhatItShould) {
  using Check = std::function<void(const SettingsRecord&)>;
  // The literals are split behind \xFC because a hex escape takes every hex digit that follows:
  // the "b" of the word would become part of the number. Before a "g", as in the first name, no
  // split is needed.
  const std::string insert = "Einf\xFCgeModi", protocol = "Protokoll \xFC" "berschreiben";
  // Numbers are cut to 16 bits before they are judged: 65546 - 65536 = 10 is a valid cursor value,
  // and -1 becomes 65535 as a wait time. CursorNormalLines takes 1 to 98 and PrintScreenNr takes
  // 9998 but not 9999; a refused number gives the default. Zieldb keeps just the name behind the
  // last slash, backslash or colon, and escapes are decoded before that cut, so "..<47>y.db" ends
  // as "y.db". AutoStart looks for TRUE inside the text, but not behind 80 other characters.
  struct Case {
    std::string key, value;
    Check check;
  } cases[] = {
      {insert, "einf\xFCgen", [](auto& s) { EXPECT_TRUE(s.InsertMode); }},
      {insert, "Einf\xFCgen", [](auto& s) { EXPECT_TRUE(s.InsertMode); }},
      {insert, "e", [](auto& s) { EXPECT_TRUE(s.InsertMode); }},
      {insert, "\xFC" "berschreiben", [](auto& s) { EXPECT_FALSE(s.InsertMode); }},
      {insert, "xyz", [](auto& s) { EXPECT_FALSE(s.InsertMode); }},
      {insert, "", [](auto& s) { EXPECT_TRUE(s.InsertMode); }},
      {insert, "\"\"", [](auto& s) { EXPECT_TRUE(s.InsertMode); }},
      {"CursorNormalLines", "98", [](auto& s) { EXPECT_EQ(s.CursorNormalLines, 98); }},
      {"CursorNormalLines", "1", [](auto& s) { EXPECT_EQ(s.CursorNormalLines, 1); }},
      {"CursorNormalLines", "99", [](auto& s) { EXPECT_EQ(s.CursorNormalLines, 25); }},
      {"CursorNormalLines", "0", [](auto& s) { EXPECT_EQ(s.CursorNormalLines, 25); }},
      {"CursorNormalLines", "-1", [](auto& s) { EXPECT_EQ(s.CursorNormalLines, 25); }},
      {"CursorNormalLines", "abc", [](auto& s) { EXPECT_EQ(s.CursorNormalLines, 25); }},
      {"CursorNormalLines", "65546", [](auto& s) { EXPECT_EQ(s.CursorNormalLines, 10); }},  // low 16 bits
      {"CursorNormalLines", "$0A ; hex", [](auto& s) { EXPECT_EQ(s.CursorNormalLines, 10); }},
      {"PrintScreenNr", "9998", [](auto& s) { EXPECT_EQ(s.PrintScreenNr, 9998); }},
      {"PrintScreenNr", "9999", [](auto& s) { EXPECT_EQ(s.PrintScreenNr, 1); }},
      {"PrintScreenNr", "12 3", [](auto& s) { EXPECT_EQ(s.PrintScreenNr, 1); }},
      {protocol, "anh\xE4ngen", [](auto& s) { EXPECT_FALSE(s.OverwriteProtocol); }},
      {protocol, "Anh\xE4ngen", [](auto& s) { EXPECT_FALSE(s.OverwriteProtocol); }},
      {protocol, "\xFC" "berschreiben", [](auto& s) { EXPECT_TRUE(s.OverwriteProtocol); }},
      {protocol, "nein", [](auto& s) { EXPECT_TRUE(s.OverwriteProtocol); }},
      {protocol, "x", [](auto& s) { EXPECT_TRUE(s.OverwriteProtocol); }},
      {"WarteZeit1", "70000", [](auto& s) { EXPECT_EQ(s.WaitTimes[0], 70000 - 65536); }},
      {"WarteZeit2", "-1", [](auto& s) { EXPECT_EQ(s.WaitTimes[1], 65535); }},
      {"WarteZeit5", "0", [](auto& s) { EXPECT_EQ(s.WaitTimes[4], 0); }},
      {"WarteZeit3", "viel", [](auto& s) { EXPECT_EQ(s.WaitTimes[2], 250); }},
      {"Quelle", "\" D:\\Filme \" ; alt", [](auto& s) { EXPECT_EQ(s.Quelle, " D:\\Filme "); }},
      {"Zieldb", "D:\\Daten\\katalog.db", [](auto& s) { EXPECT_EQ(s.Zieldb, "katalog.db"); }},
      {"Zieldb", "Media.db", [](auto& s) { EXPECT_EQ(s.Zieldb, "Media.db"); }},
      {"Zieldb", "../escape.db", [](auto& s) { EXPECT_EQ(s.Zieldb, "escape.db"); }},
      {"Zieldb", "..\\..\\up.db", [](auto& s) { EXPECT_EQ(s.Zieldb, "up.db"); }},
      {"Zieldb", "/tmp/x\\..<47>y.db", [](auto& s) { EXPECT_EQ(s.Zieldb, "y.db"); }},
      {"Zieldb", "C:k.db", [](auto& s) { EXPECT_EQ(s.Zieldb, "k.db"); }},
      {"Zieldb", "kat/", [](auto& s) { EXPECT_EQ(s.Zieldb, ""); }},
      // A character 0 stays in the name for the dialogue to refuse it.
      {"Zieldb", "k<256>.db", [](auto& s) { EXPECT_EQ(s.Zieldb, std::string("k\0.db", 5)); }},
      {"Zieldb", std::string("k\0.db", 5), [](auto& s) { EXPECT_EQ(s.Zieldb, std::string("k\0.db", 5)); }},
      {"Table", "MovieData ; Kommentar", [](auto& s) { EXPECT_EQ(s.Table, "MovieData"); }},
      {"SQLFile", "x<46>sql", [](auto& s) { EXPECT_EQ(s.SQLFile, "x.sql"); }},
      {"Folder in UTF8 codieren", "true", [](auto& s) { EXPECT_TRUE(s.FolderAsUtf8); }},
      {"AutoStart", "true", [](auto& s) { EXPECT_TRUE(s.AutoStart); }},
      {"AutoStart", "TRUE", [](auto& s) { EXPECT_TRUE(s.AutoStart); }},
      {"AUTOSTART", "nicht TRUE", [](auto& s) { EXPECT_TRUE(s.AutoStart); }},
      {"AutoStart", "1", [](auto& s) { EXPECT_FALSE(s.AutoStart); }},
      {"AutoStart", "ja", [](auto& s) { EXPECT_FALSE(s.AutoStart); }},
      {"AutoStart", "", [](auto& s) { EXPECT_FALSE(s.AutoStart); }},
      {"AutoStart", std::string(80, 'x') + "TRUE", [](auto& s) { EXPECT_FALSE(s.AutoStart); }},
      {"quelle", "D:\\", [](auto& s) { EXPECT_EQ(s.Quelle, "D:\\"); }},
      // Unlike the player's own switches, only the word itself turns it on.
      {"NFO lesen", "TRUE", [](auto& s) { EXPECT_TRUE(s.ReadNfo); }},
      {"nfo LESEN", "\"true\" ; Kodi", [](auto& s) { EXPECT_TRUE(s.ReadNfo); }},
      {"NFO lesen", "nicht TRUE", [](auto& s) { EXPECT_FALSE(s.ReadNfo); }},
      {"NFO lesen", "TRUE1", [](auto& s) { EXPECT_FALSE(s.ReadNfo); }},
      {"NFO lesen", "ja", [](auto& s) { EXPECT_FALSE(s.ReadNfo); }},
      {"NFO lesen", "", [](auto& s) { EXPECT_FALSE(s.ReadNfo); }},
  };
  for (const auto& c : cases) {
    // Names the failing row, since all lambdas report from the table above and not from this loop.
    SCOPED_TRACE(c.key + " = " + c.value);
    c.check(LoadKey(c.key, c.value));
  }
}

TEST_F(LoadSettingsTest, MalformedFilesFallBackToTheDefaultsAndStayAsTheyAre) {
  std::string binary;
  // 7919 is odd, so each run of 256 steps yields every byte value once, and 4096 steps go through
  // them 16 times. The bytes are the same in every run, which keeps a failure repeatable.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  // The row with NUL bytes passes its length, 16, because a string built from the bare literal
  // would end at the first NUL and be empty. Each row must leave the defaults, except the one with
  // the escapes.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"binary bytes", binary},
      {"NUL bytes", std::string("\0\0[Programm]\0\r\n\0", 16)},
      {"a line of 100000 characters", std::string(100000, 'A')},
      {"a key line of 100000 characters", "[Programm]\r\nCursorNormalLines = " + std::string(100000, '9')},
      {"a section line of 100000 characters", "[" + std::string(100000, 'P') + "]\r\nPrintScreenNr=5\r\n"},
      {"no section", "PrintScreenNr = 5\r\nAutoStart = TRUE\r\n"},
      {"another section", "[Program]\r\nPrintScreenNr = 5\r\nAutoStart = TRUE\r\n"},
      {"only escapes", "[Programm]\r\nQuelle=<<<<>>>>\r\nTable=<\r\n"},
      {"empty file", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SettingsRecord s = Load(c.bytes);
    // This row has a valid section and valid keys, so its texts do change and ExpectDefaults would
    // fail. The branch hangs on the row's name: both must be renamed together.
    if (std::string(c.what) == "only escapes") {
      // An escape runs from the first "<" to the next ">", so three of the four ">" are left over
      // as plain text. A "<" that is never closed, as in Table, is plain text too.
      EXPECT_EQ(s.Quelle, ">>>");  // "<<<<>" is one escape that vanishes
      EXPECT_EQ(s.Table, "<");
    } else {
      ExpectDefaults(s);
    }
  }
}

TEST_F(LoadSettingsTest, OddLineEndsAndRepeatedKeys) {
  // LF alone ends a line just as CR LF does.
  SettingsRecord s = Load("[Programm]\nPrintScreenNr = 5\nTable = T\n");
  EXPECT_EQ(s.PrintScreenNr, 5);
  EXPECT_EQ(s.Table, "T");

  s = Load("[Programm]\r\nAutoStart = TRUE");  // no line end at all after the last line
  EXPECT_TRUE(s.AutoStart);

  s = Load("[Programm]\r\nPrintScreenNr = 7\r\nprintscreennr = 8\r\n");
  EXPECT_EQ(s.PrintScreenNr, 7);  // the first key line counts

  s = Load("[Programm]\rPrintScreenNr = 7\rTable = T\r");  // CR alone does not end a line
  // The whole text is then one line that is not a section line, so the key is not found and the
  // default 1 stays.
  EXPECT_EQ(s.PrintScreenNr, 1);
}

TEST_F(LoadSettingsTest, AnUnreadableSettingsPathGivesTheDefaults) {
  // A folder under the file's name exists but cannot be read as a file. The load must not take it
  // for a missing file and put a new one in its place.
  std::filesystem::create_directory(dir.Host("s.INI"));
  EXPECT_NO_THROW(LoadSettings(dir.Path("s.INI")));
  ExpectDefaults(Settings);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Host("s.INI")));
}

// A settings file the program cannot take is told apart from one that lacks keys.
TEST_F(LoadSettingsTest, AFileWithoutKeysSaysWhy) {
  const std::string utf16 = std::string("\xFF\xFE[\0P\0r\0o\0g\0r\0a\0m\0m\0]\0\r\0\n\0", 26);
  // The two flags stand for different troubles: the bytes could not be read at all, or they were
  // read but hold no [Programm] section. An existing empty file belongs to the second kind, while
  // a missing file is no trouble.
  struct Case {
    const char* what;
    std::string bytes;
    bool unreadable, noSection;
  } cases[] = {
      {"a good file", "[Programm]\r\nZieldb = k.db\r\n", false, false},
      {"an empty file", "", false, true},
      {"UTF-16", utf16, false, true},
      {"another section", "[Program]\r\nZieldb = k.db\r\n", false, true},
      {"UTF-8 with a mark", "\xEF\xBB\xBF[Programm]\r\nZieldb = k.db\r\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Put("s.INI", c.bytes);
    // Called directly because Load drops the result. The record is not reset between these rows,
    // so its values mean nothing here.
    const SettingsLoadResult r = LoadSettings(dir.Path("s.INI"));
    EXPECT_EQ(r.Unreadable, c.unreadable);
    EXPECT_EQ(r.NoSection, c.noSection);
    EXPECT_EQ(r.Reason, "");
  }
  // The file of the last row has to go before a folder can take its name.
  std::filesystem::remove(dir.Host("s.INI"));
  std::filesystem::create_directory(dir.Host("s.INI"));
  const SettingsLoadResult folder = LoadSettings(dir.Path("s.INI"));
  EXPECT_TRUE(folder.Unreadable);
  EXPECT_NE(folder.Reason, "");
  // A missing file is made anew: nothing wrong with it.
  EXPECT_TRUE(LoadSettings(dir.Path("neu.INI")).Ok());
}

// A file saved as UTF-8 by an editor, with or without a mark, reads as the user wrote
// it; so does one UTF-8 line in a Windows-1252 file.
TEST_F(LoadSettingsTest, Utf8FilesAndLinesReadAsWritten) {
  const std::string lines =
      "[Programm]\r\nProtokoll \xC3\xBC" "berschreiben = anh\xC3\xA4ngen\r\n"
      "Quelle = \"C:\\home\\anna\\Filme\\M\xC3\xBCller\\\"\r\n"
      "Table = Filme\xC3\x9C" "bersicht\r\nSQLFile = \xE6\x9D\xB1\xE4\xBA\xAC\r\n";
  for (const std::string& mark : {std::string(), std::string("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(mark.empty() ? "without mark" : "with mark");
    const SettingsRecord s = Load(mark + lines);
    // Overwriting is the default, so false shows that both the key and its value were recognised
    // from their UTF-8 form. Had either been missed, the switch would still be true.
    EXPECT_FALSE(s.OverwriteProtocol);
    EXPECT_EQ(s.Quelle, "C:\\home\\anna\\Filme\\M\xFCller\\");
    EXPECT_EQ(s.Table, "Filme\xDC" "bersicht");
    EXPECT_EQ(s.SQLFile, "\xE6\x9D\xB1\xE4\xBA\xAC");  // no Windows-1252 form: its UTF-8 bytes
  }
  // The lone \xFC is not valid UTF-8, so the file as a whole counts as Windows-1252. Quelle is
  // still converted, because each line is judged for itself when it is read.
  const SettingsRecord mixed =
      Load("[Programm]\r\nEinf\xFCgeModi = \xFC" "berschreiben\r\nQuelle = D:\\M\xC3\xBCller\r\n");
  EXPECT_FALSE(mixed.InsertMode);
  EXPECT_EQ(mixed.Quelle, "D:\\M\xFCller");
}

// A plain name starts with a letter or an underscore and goes on with these or digits.
// Windows-1252 letters count, but \xD7 and \xF7, the multiplication and division signs, lie among
// them and are refused.
TEST(TableName, OnlyAPlainIdentifierIsTaken) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {
      {"MovieData", true},
      {"_x9", true},
      {"Filme_\xC4lter", true},  // Windows-1252 letters
      {"\x8Akoda", true},
      {"", false},
      {"9Filme", false},
      {"temp.M", false},
      {"X; COMMIT; DROP TABLE Y; BEGIN; SELECT 1", false},
      {"Movie Data", false},
      {"[x]", false},
      {"\"x\"", false},
      {"a-b", false},
      {"a\xD7" "b", false},
      {"a\xF7" "b", false},
      {"x\x01", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainTableName(c.name), c.plain) << c.name;
  // Stands outside the table because a const char* would end at the character 0 and leave just
  // "x", which is a plain name.
  EXPECT_FALSE(IsPlainTableName(std::string("x\0y", 3)));
}

TEST(LanguageSetting, TheKeySpracheNamesTheLanguage) {
  TempFolder dir;
  // English needs the key in the [Programm] section with the value "english", in any letter case
  // and with or without quotes and comment. An unknown language, another section or an empty file
  // gives German.
  struct Case {
    const char* file;
    Language language;
  } cases[] = {
      {"[Programm]\r\nSprache = english\r\n", Language::English},
      {"[Programm]\nsprache=\"English\" ; for my guests\n", Language::English},
      {"[Programm]\r\nSprache = deutsch\r\n", Language::German},
      {"[Programm]\r\nSprache = fran\xE7" "ais\r\n", Language::German},
      {"[Andere]\r\nSprache = english\r\n", Language::German},  // not the program's section
      {"", Language::German},
  };
  for (const Case& c : cases) {
    dir.Put("s.INI", c.file);
    EXPECT_EQ(ReadLanguageSetting(dir.Path("s.INI")), c.language) << c.file;
  }
  // A missing file is no error here either and gives the same fallback.
  EXPECT_EQ(ReadLanguageSetting(dir.Path("missing.INI")), Language::German);
}
