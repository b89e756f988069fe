// The conversion dialogue on the in-memory console: typed and chosen start paths,
// the not-found loop, AutoStart, incomplete settings, a locked database.
#include <sqlite3.h>

#include <algorithm>

#include "chooser/folder_chooser.h"
#include "conversion/conversion.h"
#include "driver/driver.h"
#include "platform/memory/fault_files.h"
#include "tests/driver/driver_test_util.h"

using namespace driver_test;

namespace {

class DialogueTest : public DriveFixture {
 protected:
  void SetUp() override {
    DriveFixture::SetUp();
    // GTEST_SKIP in the base SetUp returns from that function only. Without this check the code
    // below would go on with an empty root_ and write the movies below the current directory.
    if (IsSkipped()) return;
    WriteMovie(Host("Filme/Alpha (2001)"), "Action", "8.5", "2001");
    WriteMovie(Host("Filme/beta (1999)"), "Drama", "64", "1999");
    std::filesystem::create_directories(Host("Filme/Leer"));
    Settings.Zieldb = "kat.db";
    Settings.Table = "Filme";
    WriteSettingsFile(SettingsPath);
    // RunOutcome is global and would otherwise still hold the result of an earlier test.
    RunOutcome = {};
    protocol.Open(ProtocolPath, TextFile::Mode::Create);
    ProtocolFile = &protocol;
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture, so it is cleared before the file
    // closes and the object goes away.
    ProtocolFile = nullptr;
    protocol.CloseQuietly();
    DriveFixture::TearDown();
  }
  std::vector<std::string> Protocol() {
    // The lines are read back through the file on disk, so text still in the buffer has to be
    // written first.
    protocol.Flush();
    return Lines("Protokoll.TXT");
  }
  std::string SavedQuelle() {
    // Reads the settings file, not the Settings record, so a path counts only once it was really
    // saved. SetUp writes the file with no start path, hence "" until then.
    return ParseSettingValue(ReadString(SettingsPath, "Programm", "Quelle", ""));
  }
  int TableRows(const std::string& database) {
    // The result stays -1 if the database can't be opened or the table can't be read, which tells
    // a missing table from an empty one. Opening read-only also keeps this check from creating the
    // file whose absence a test wants to prove.
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(HostUtf8(database).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_busy_timeout(db, 2000) == SQLITE_OK)  // a load given up on lets go at once
      sqlite3_exec(db, "SELECT count(*) FROM Filme", [](void* n, int, char** v, char**) {
        *static_cast<int*>(n) = std::atoi(v[0]);
        return 0;
      }, &rows, nullptr);
    // SQLite can hand back a handle even when opening fails, and it has to be closed too.
    sqlite3_close(db);
    return rows;
  }
  std::string Counter(int row) { return TrimLeftText(TrimRightText(ReadScreenLine(16, 19, row))); }

  TextFile protocol;
};

TEST_F(DialogueTest, TypedLowerCasePathIsNormalisedConvertedAndLogged) {
  // Enter starts the conversion, after which the dialogue waits for a path again; Esc then ends
  // it. Without the Esc the call would throw EndOfInput.
  Keys("m:\\filme{Enter}{Esc}");
  ConversionDialogue();

  EXPECT_EQ(Row(3), "Zieldb: kat.db im StartPfad");
  EXPECT_EQ(Row(4), "Table in kat.db:  Filme");
  EXPECT_EQ(Row(8), "M:\\Filme\\");  // upper-cased, last part as on disk
  // Filme holds Alpha, beta and Leer, which makes 3 folders: the start folder is not counted. Row
  // 14 does include it, since Filme itself and Leer have no XML, so it shows 2. The zero of row 13
  // appears as a blank.
  EXPECT_EQ(Counter(11), "3");
  EXPECT_EQ(Counter(12), "2");
  EXPECT_EQ(Counter(13), "");
  EXPECT_EQ(Counter(14), "2");
  EXPECT_EQ(Row(16), "Schreibe M:\\Filme\\kat.db");
  EXPECT_EQ(Row(17), "Fehlerfrei :)");
  EXPECT_EQ(Row(18), "2 neu, 0 entfernt, 0 ge\xE4ndert");
  EXPECT_EQ(Row(22), "Leere XML/Dir in M:\\Protokoll.TXT");
  EXPECT_EQ(Row(23), "(Neu angelegt)");
  EXPECT_EQ(TableRows("Filme/kat.db"), 2);
  EXPECT_EQ(SavedQuelle(), "M:\\Filme\\");
  EXPECT_FALSE(dir.Has("DIR.$$$"));
  EXPECT_TRUE(RunOutcome.anyConversionSucceeded);
  EXPECT_EQ(RunExitCode(), 0);

  std::vector<std::string> log = Protocol();
  ASSERT_EQ(log.size(), 14u);
  // The second line changes from run to run, so it is replaced before the whole protocol is
  // compared.
  log[1] = "<date>";
  const std::vector<std::string> expected = {
      "", "<date>", "", "Dir ohne XML: M:\\Filme\\", "Dir ohne XML: M:\\Filme\\Leer\\", "",
      "3 Verzeichnisse", "2 XML-Dateien", "0 leere XML", "2 leere Dir", "", "",
      "M:\\Filme\\kat.db fehlerfrei erzeugt", "Katalog neu angelegt mit 2 Filmen"};
  EXPECT_EQ(log, expected);
}

TEST_F(DialogueTest, HostFormPathMeansTheSameFolder) {
  // The literals are split after the hex escape because the d and e that follow are hex digits and
  // would be read as part of it.
  WriteMovie(Host("Kom\xC3\xB6" "die/Gamma (2005)"), "Kom\xC3\xB6" "die", "7", "2005");
  // Typed in Windows-1252 like every key; the folder's name on disk is UTF-8.
  Keys(root_.string() + "/filme{Enter}" + root_.string() + "/kom\xF6" "die/{Enter}{Esc}");
  ConversionDialogue();
  EXPECT_EQ(Row(8), "M:\\Kom\xF6" "die\\");
  EXPECT_EQ(Row(17), "Fehlerfrei :)");
  EXPECT_EQ(TableRows("Filme/kat.db"), 2);
  EXPECT_EQ(TableRows("Kom\xC3\xB6" "die/kat.db"), 1);
}

TEST_F(DialogueTest, StartPathNotFoundOpensTheEditorAgain) {
  struct Case {
    const char* what;
    std::string quelle, typed;
  };
  // The last case types nothing: Enter accepts the stored path of 3 + 297 characters, which must
  // fail like a mistyped one.
  const Case cases[] = {
      {"missing folder", "", "m:\\gibtsnicht"},
      {"question mark", "", "m:\\fil?e"},
      {"unmapped drive", "", "q:\\filme"},
      {"300 characters in the settings", "M:\\" + std::string(297, 'x'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen_test::ResetScreen();
    Settings.Quelle = c.quelle;
    Keys(c.typed + "{Enter}");
    // The script ends while the editor waits again: input ends there.
    EXPECT_THROW(ConversionDialogue(), EndOfInput);
    EXPECT_EQ(Row(9), "Pfad nicht gefunden");
    EXPECT_FALSE(dir.Has("DIR.$$$"));
    // A path that was not found must not replace the saved one.
    EXPECT_EQ(SavedQuelle(), "");
  }
  EXPECT_FALSE(dir.Has("Filme/kat.db"));
}

TEST_F(DialogueTest, AutoStartConvertsOnceWithoutKeys) {
  Settings.AutoStart = true;
  Settings.Quelle = "M:\\Filme\\";
  // No keys are queued, so a prompt for a path would throw EndOfInput and fail the test.
  ConversionDialogue();
  EXPECT_EQ(Row(17), "Fehlerfrei :)");
  EXPECT_EQ(Row(25), " Automatisch konvertiert");
  EXPECT_EQ(TableRows("Filme/kat.db"), 2);
  EXPECT_EQ(SavedQuelle(), "");  // unchanged path: not written
}

TEST_F(DialogueTest, AutoStartWithMissingFolderEditsAndEscStillEnds) {
  Settings.AutoStart = true;
  Settings.Quelle = "M:\\Weg\\";
  // AutoStart does not leave the dialogue on a missing folder; the editor opens, and this key is
  // what ends it.
  Keys("{Esc}");
  ConversionDialogue();
  EXPECT_EQ(Row(25), " Automatisch konvertiert");
  EXPECT_FALSE(dir.Has("Weg"));
  EXPECT_EQ(TableRows("Filme/kat.db"), -1);
}

TEST_F(DialogueTest, MissingTableShowsTheMessageAndDoesNothingElse) {
  Settings.Table = "";
  // With no keys queued, reaching the path editor would throw EndOfInput; the call has to return
  // after the message.
  ConversionDialogue();
  EXPECT_EQ(Row(3), "Zieldb: kat.db im StartPfad");
  EXPECT_EQ(Row(4), "Table fehlt!");
  EXPECT_EQ(Row(7), "                Zieldb und Table m\xFCssen in der INI");
  EXPECT_EQ(Row(8), "   M:\\vorla-sql.INI");
  EXPECT_EQ(Row(9), "                            gesetzt sein!");
  EXPECT_FALSE(dir.Has("DIR.$$$"));
  EXPECT_TRUE(Protocol().empty());
}

// A Table that is no plain identifier, or a Zieldb holding a character 0, stops as a
// missing one does: nothing converted, the value named.
TEST_F(DialogueTest, RefusedTargetsStopLikeMissingOnes) {
  // The rows and the reason show control characters as their decimal code in angle brackets, so
  // "A\rB" reads A<13>B and stays on one line. The Zieldb with a character 0 is built with its
  // length, 7, as a plain literal would end after "kat".
  struct Case {
    std::string db, table;
    std::string row3, row4, row9, reason;
  } cases[] = {
      {"kat.db", "X; COMMIT; DROP TABLE Y; BEGIN; SELECT 1", "Zieldb: kat.db im StartPfad",
       "Table ung\xFCltig: X; COMMIT; DROP TABLE Y; BEGIN; SELECT 1",
       "         g\xFCltig gesetzt sein! (Table: nur Buchstaben, Ziffern und _)",
       "Table ung\xFCltig: X; COMMIT; DROP TABLE Y; BEGIN; SELECT 1"},
      {"kat.db", "temp.M", "Zieldb: kat.db im StartPfad", "Table ung\xFCltig: temp.M",
       "         g\xFCltig gesetzt sein! (Table: nur Buchstaben, Ziffern und _)",
       "Table ung\xFCltig: temp.M"},
      {"kat.db", "A\rB", "Zieldb: kat.db im StartPfad", "Table ung\xFCltig: A<13>B",
       "         g\xFCltig gesetzt sein! (Table: nur Buchstaben, Ziffern und _)",
       "Table ung\xFCltig: A<13>B"},
      {std::string("kat\0.db", 7), "Filme", "Zieldb ung\xFCltig!", "Table in kat<0>.db:  Filme",
       "                            gesetzt sein!", "Zieldb ung\xFCltig (Zeichen 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    screen_test::ResetScreen();
    Settings.Zieldb = c.db;
    Settings.Table = c.table;
    // AutoStart and an existing folder leave the refused target as the only thing that can stop
    // the conversion.
    Settings.AutoStart = true;
    Settings.Quelle = "M:\\Filme\\";
    RunOutcome = {};
    ConversionDialogue();
    EXPECT_EQ(Row(3), c.row3);
    EXPECT_EQ(Row(4).substr(0, c.row4.size()), c.row4);
    EXPECT_EQ(Row(7), "                Zieldb und Table m\xFCssen in der INI");
    EXPECT_EQ(Row(9), c.row9);
    EXPECT_EQ(RunOutcome.stopReason, c.reason);
    EXPECT_FALSE(dir.Has("DIR.$$$"));
    EXPECT_FALSE(dir.Has("STMT.TXT"));
    // -1 means that no readable table exists, so the refusal came before the database was written.
    EXPECT_EQ(TableRows("Filme/kat.db"), -1);
  }
  EXPECT_TRUE(Protocol().empty());
}

// A settings file that gave no keys is named, with the reason, instead of the keys.
TEST_F(DialogueTest, ASettingsFileWithoutKeysIsNamed) {
  // Plain members: MinGW's GCC takes a nested designated initializer for uninitialized.
  struct Case {
    bool unreadable, noSection;
    const char* systemReason;
    std::string row7, row9, reason;
  } cases[] = {
      {true, false, "Is a directory", "                Die INI ist nicht lesbar:",
       "   (Is a directory)", "INI nicht lesbar: M:\\vorla-sql.INI: Is a directory"},
      {false, true, "", "                Die INI hat keinen Abschnitt [Programm]:", "",
       "INI ohne Abschnitt [Programm]: M:\\vorla-sql.INI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    screen_test::ResetScreen();
    // Empty settings are what a file without keys leaves, so row 3 reports Zieldb as missing. The
    // load result is filled in by hand, and the file written by SetUp stays as it is.
    Settings = SettingsRecord{};
    RunOutcome = {};
    SettingsLoadResult load;
    load.Unreadable = c.unreadable;
    load.NoSection = c.noSection;
    load.Reason = c.systemReason;
    ConversionDialogue(load);
    EXPECT_EQ(Row(3), "Zieldb fehlt!");
    EXPECT_EQ(Row(7), c.row7);
    EXPECT_EQ(Row(8), "   M:\\vorla-sql.INI");
    EXPECT_EQ(Row(9), c.row9);
    EXPECT_EQ(RunOutcome.stopReason, c.reason);
    EXPECT_FALSE(dir.Has("DIR.$$$"));
  }
}

TEST_F(DialogueTest, LockedDatabaseReportsTheLineAndKeepsThePreviousTable) {
  Settings.AutoStart = true;
  Settings.Quelle = "M:\\Filme\\";
  ConversionDialogue();
  ASSERT_EQ(TableRows("Filme/kat.db"), 2);
  // A load that went through would now give 3 rows, so the 2 counted below can only be the
  // previous table.
  WriteMovie(Host("Filme/Gamma (2005)"), "Krimi", "7", "2005");

  sqlite3* lock = nullptr;
  ASSERT_EQ(sqlite3_open(HostUtf8("Filme/kat.db").c_str(), &lock), SQLITE_OK);
  // An exclusive transaction on a second connection keeps the load from getting its lock; SQLite
  // reports that as error 5, SQLITE_BUSY.
  ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  ConversionDialogue();
  // The lock has to go before TableRows counts, or the count itself would run into it and give -1.
  sqlite3_exec(lock, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(lock);

  const std::string failed = Row(17);
  ASSERT_EQ(failed.rfind("Fehler in ZlNr: ", 0), 0u) << failed;
  EXPECT_EQ(Row(18).rfind("SQLite Error 5 - ", 0), 0u) << Row(18);
  EXPECT_EQ(Row(19), "SQL-Statements in M:\\STMT.TXT");
  EXPECT_EQ(TableRows("Filme/kat.db"), 2);
  EXPECT_TRUE(RunOutcome.lastConversionFailed);
  EXPECT_EQ(RunExitCode(), 1);

  const std::vector<std::string> log = Protocol();
  ASSERT_GE(log.size(), 4u);
  // "Fehler in ZlNr: " is 16 characters long, so the rest is the line number, which the protocol
  // must repeat. The assertion above ensures that the row is long enough to cut.
  const std::string line = failed.substr(16);
  EXPECT_EQ(log[log.size() - 4], "Fehler beim Erzeugen von M:\\Filme\\kat.db");
  EXPECT_EQ(log[log.size() - 3], "Fehler: " + Row(18) + ", ZlNr " + line);
  EXPECT_EQ(log[log.size() - 2].rfind("Fehler-Zeile: ", 0), 0u);
  EXPECT_EQ(log[log.size() - 1], "SQL-Statements in M:\\STMT.TXT");
}

// A load that would take away more than a tenth of the movies, and at least 5, asks at
// the screen: N (and Esc) leave the table as a failed conversion does, J writes it and
// keeps the table it replaced in VORHER.TXT.
TEST_F(DialogueTest, TheGuardAsksBeforeALoadRemovesTooMany) {
  Settings.AutoStart = true;
  Settings.Quelle = "M:\\Filme\\";
  const char* const gone[] = {"C1", "C2", "C3", "C4", "C5"};
  struct Case {
    const char* answer;
    bool written;
  };
  // The refusals come first, as they leave the table at 7 rows. The next round puts the five
  // folders back and loads the same 7 movies again, so that preparing load removes nothing and has
  // no question to ask.
  for (const Case& c : {Case{"n", false}, Case{"{Esc}", false}, Case{"j", true}}) {
    for (const char* name : gone) WriteMovie(Host(std::string("Filme/") + name), "Drama", "5", "1990");
    RunOutcome = {};
    ConversionDialogue();
    ASSERT_EQ(TableRows("Filme/kat.db"), 7);
    // Removed after the preparing load, so a VORHER.TXT found later can only come from the load
    // that was asked about.
    std::filesystem::remove(Host("VORHER.TXT"));
    for (const char* name : gone) std::filesystem::remove_all(Host(std::string("Filme/") + name));
    RunOutcome = {};
    screen_test::ResetScreen();
    // The answer is a single key without Enter. Losing 5 of 7 movies is over a tenth and reaches
    // the minimum of 5, so the question has to come.
    Keys(c.answer);
    ConversionDialogue();
    const std::vector<std::string> log = Protocol();
    if (c.written) {
      EXPECT_EQ(TableRows("Filme/kat.db"), 2);
      EXPECT_EQ(Row(17), "Fehlerfrei :)");
      EXPECT_EQ(Row(18), "0 neu, 5 entfernt, 0 ge\xE4ndert");
      EXPECT_EQ(RunExitCode(), 0);
      EXPECT_EQ(log.back(), "0 neu, 5 entfernt, 0 ge\xE4ndert");
      // The file holds the 7 movies of the old table, not just the 5 removed ones, and four more
      // lines.
      EXPECT_EQ(Lines("VORHER.TXT").size(), 7u + 4u);
    } else {
      EXPECT_EQ(TableRows("Filme/kat.db"), 7) << c.answer;
      EXPECT_EQ(Row(17), "5 von 7 Filmen w\xFCrden entfernt") << c.answer;
      EXPECT_EQ(Row(19), "M:\\Filme\\kat.db nicht ver\xE4ndert");
      EXPECT_EQ(RunExitCode(), 1);
      EXPECT_EQ(log.back(), "5 von 7 Filmen w\xFCrden entfernt, M:\\Filme\\kat.db nicht ver\xE4ndert");
      EXPECT_EQ(log[log.size() - 2], "W\xFCrde entfernt: C5");
      EXPECT_FALSE(dir.Has("VORHER.TXT"));
    }
  }
}

// A share that fails under the scan, or a start folder without one movie file (an
// unmounted share's mount point): the previous table stays, the screen and the protocol
// say why, the run counts as failed.
TEST_F(DialogueTest, AScanThatStopsLeavesThePreviousTableAndSaysWhy) {
  Settings.AutoStart = true;
  Settings.Quelle = "M:\\Filme\\";
  ConversionDialogue();
  ASSERT_EQ(TableRows("Filme/kat.db"), 2);
  std::filesystem::create_directories(Host("Filme/Leer/Neu"));
  // Neu gets a filled database but no movie file, so the second case has a previous table that
  // could be lost.
  std::filesystem::copy_file(Host("Filme/kat.db"), Host("Filme/Leer/Neu/kat.db"));
  struct Case {
    const char* what;
    const char* quelle;
    std::vector<plat::fault::Rule> faults;
    std::vector<std::string> screen;    // rows 17 to 19
    std::string protocol;               // the line before the closing one
  };
  const Case cases[] = {
      {"input/output error", "M:\\Filme\\", {{plat::FileCall::List, "Leer\\*"}},
       {"Ein-/Ausgabefehler: M:\\Filme\\Leer\\", "Input/output error (injected)",
        "M:\\Filme\\kat.db nicht ver\xE4ndert"},
       "Ein-/Ausgabefehler bei M:\\Filme\\Leer\\: Input/output error (injected)"},
      {"no movie file", "M:\\Filme\\Leer\\Neu\\", {},
       {"Keine XML-Datei gefunden", "in M:\\Filme\\Leer\\Neu\\",
        "M:\\Filme\\Leer\\Neu\\kat.db nicht ver\xE4ndert"},
       "Keine XML-Datei gefunden in M:\\Filme\\Leer\\Neu\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOutcome = {};
    Settings.Quelle = c.quelle;
    {
      // The faults hold only inside this block, so the helpers below read the protocol
      // undisturbed.
      plat::fault::Scope faults(c.faults);
      ConversionDialogue();
    }
    EXPECT_EQ(Row(17), c.screen[0]);
    EXPECT_EQ(Row(18), c.screen[1]);
    EXPECT_EQ(Row(19), c.screen[2]);
    EXPECT_EQ(TableRows("Filme/kat.db"), 2);
    // Both databases are checked in either case, so a load into the wrong folder would show as
    // well.
    EXPECT_EQ(TableRows("Filme/Leer/Neu/kat.db"), 2);
    EXPECT_EQ(RunExitCode(), 1);
    const std::vector<std::string> log = Protocol();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], c.protocol);
    EXPECT_EQ(log.back(), "Konvertierung abgebrochen, " + std::string(c.quelle) +
                              "kat.db nicht ver\xE4ndert");
  }
}

#ifndef _WIN32  // the fixture needs the POSIX drive map; the setting goes by setenv
// A share that stops answering in an unattended run, under the scan or already when the
// start path is looked up: the deadline ends the conversion before the notice would ask
// for Esc, the table stays, and a key typed ahead is still there for the editor.
TEST_F(DialogueTest, TheDeadlineEndsAConversionOnAShareThatStoppedAnswering) {
  Settings.AutoStart = true;
  Settings.Quelle = "M:\\Filme\\";
  // This first conversion runs without the deadline and makes the table that the held ones must
  // leave alone.
  ConversionDialogue();
  ASSERT_EQ(TableRows("Filme/kat.db"), 2);
  const struct {
    const char* what;
    std::vector<plat::fault::Rule> held;  // none: the database is held instead
  } cases[] = {
      {"a listing", {{plat::FileCall::List, "Leer\\*", plat::FailKind::None, 0, 0, true}}},
      {"the start path", {{plat::FileCall::Stat, "M:\\Filme", plat::FailKind::None, 0, 0, true}}},
      {"the load", {}},
  };
  // The value is in seconds: 1 leads to "keine Antwort seit 1 s" in row 18.
  setenv("VORLASQL_SHARE_TIMEOUT", "1", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOutcome = {};
    // This Esc must not be used up by the conversion; the script is checked below to still hold
    // exactly one key.
    Keys("{Esc}");
    sqlite3* reader = nullptr;
    if (c.held.empty()) {  // a reader in a transaction: the commit waits for it
      ASSERT_EQ(sqlite3_open(HostUtf8("Filme/kat.db").c_str(), &reader), SQLITE_OK);
      // BEGIN alone takes no lock in SQLite. The SELECT takes the shared lock, and the open
      // transaction keeps it after the rows are read.
      ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM Filme;", nullptr, nullptr, nullptr),
                SQLITE_OK);
    }
    {
      plat::fault::Scope faults(c.held);
      ConversionDialogue();
      // One held call is enough to end the conversion. In the load case no file rule exists, so
      // the count is 0.
      EXPECT_EQ(plat::fault::Hits(), c.held.empty() ? 0 : 1);
    }
    // Closing also ends the reader's transaction, so the next case finds the database free. For
    // the file cases reader is null, which sqlite3_close accepts.
    sqlite3_close(reader);
    EXPECT_EQ(Row(17), "Konvertierung abgebrochen (VORLASQL_SHARE_TIMEOUT)");
    EXPECT_EQ(Row(18).rfind("M:\\Filme\\: keine Antwort seit 1 s", 0), 0u) << Row(18);
    EXPECT_EQ(TableRows("Filme/kat.db"), 2);
    EXPECT_EQ(RunExitCode(), 1);
    EXPECT_EQ(plat::mem::Script().size(), 1u);  // the Esc typed ahead waits
    EXPECT_EQ(Protocol().back(), "Konvertierung abgebrochen, M:\\Filme\\kat.db nicht ver\xE4ndert");
    // The waiting Esc is dropped, or the next case would start with two keys and fail the count.
    plat::mem::Script().clear();
  }
  // TearDown does not clear this variable, so it would otherwise put later tests under the
  // deadline.
  unsetenv("VORLASQL_SHARE_TIMEOUT");
}
#endif

TEST_F(DialogueTest, AStatementFileThatCannotBeCreatedIsShownAndNothingIsLoaded) {
  std::filesystem::create_directories(Host("STMT.TXT"));  // a folder in the file's place
  Settings.AutoStart = true;
  Settings.Quelle = "M:\\Filme\\";
  ConversionDialogue();
  EXPECT_EQ(Row(18), " Fehler beim Anlegen der SQL-Liste");
  // The counters are filled although nothing is loaded: the scan had run before the failure was
  // reported.
  EXPECT_EQ(Counter(11), "3");
  EXPECT_EQ(Counter(12), "2");
  EXPECT_EQ(Row(16), "");
  EXPECT_EQ(TableRows("Filme/kat.db"), -1);
  EXPECT_TRUE(RunOutcome.lastConversionFailed);
  // The protocol and the line for scripts name the file and the system's reason.
  const std::vector<std::string> log = Protocol();
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[log.size() - 6], "3 Verzeichnisse");
  EXPECT_EQ(log[log.size() - 2], "");
  const std::string why = "Fehler beim Anlegen der SQL-Liste: M:\\STMT.TXT: ";
  EXPECT_EQ(log.back().rfind(why, 0), 0u) << log.back();
  // The system's reason differs between systems, so the test only asks that some text follows the
  // file name.
  EXPECT_GT(log.back().size(), why.size());
  // With standard output not a terminal, the dialogue also writes one line for scripts, which
  // starts with the database and ends its counters with the same reason.
  plat::mem::SetStandardOutputTerminal(false);
  testing::internal::CaptureStdout();
  ConversionDialogue();
  const std::string line = testing::internal::GetCapturedStdout();
  plat::mem::SetStandardOutputTerminal(true);
  EXPECT_EQ(line.rfind("Vorla-SQL: M:\\Filme\\kat.db: ", 0), 0u) << line;
  EXPECT_NE(line.find(" leere Dir: " + why), std::string::npos) << line;
}

TEST_F(DialogueTest, StarOpensTheChooserAndItsPickBecomesTheStartPath) {
  Settings.Quelle = "M:\\Filme\\";
  Keys("*{Enter}");  // the chooser opens on M:\Filme\*
  Down();            // from the parent line to Alpha (2001)
  F2();
  Keys("{Enter}{Esc}");
  ConversionDialogue();
  // The pick comes back with its parent folders in capitals and only the last part as on disk,
  // unlike M:\Filme\, where Filme is itself the last part.
  EXPECT_EQ(Row(8), "M:\\FILME\\Alpha (2001)\\");
  EXPECT_EQ(Row(17), "Fehlerfrei :)");
  EXPECT_EQ(SavedQuelle(), "M:\\FILME\\Alpha (2001)\\");
  EXPECT_EQ(TableRows("Filme/Alpha (2001)/kat.db"), 1);
  EXPECT_FALSE(dir.Has("DIR.$$$"));
}

TEST_F(DialogueTest, EscInTheChooserKeepsThePattern) {
  Settings.Quelle = "M:\\Filme\\";
  Keys("m:\\filme\\le*{Enter}{Esc}");  // pattern M:\filme\* ; Esc leaves DIR.$$$ empty
  // The editor shows the pattern, normalised; input ends there.
  EXPECT_THROW(ConversionDialogue(), EndOfInput);
  EXPECT_EQ(Row(8), "M:\\FILME\\*\\");
  EXPECT_FALSE(dir.Has("DIR.$$$"));
}

TEST_F(DialogueTest, StoredStartPathNamesItsFolder) {
  std::filesystem::create_directories(Host("Filme.Archiv"));
  WriteMovie(Host("Filme.Archiv/Gamma (2003)"), "Krimi", "7", "2003");
  struct Case {
    std::string quelle, shown, database;
  };
  const Case cases[] = {
      {"M:\\Filme", "M:\\Filme\\", "Filme/kat.db"},  // no final backslash
      {"M:\\Filme.Archiv", "M:\\Filme.Archiv\\", "Filme.Archiv/kat.db"},
      {"M:\\filme", "M:\\Filme\\", "Filme/kat.db"},  // the case found on disk, as before
      {"M:", "M:\\", "kat.db"},  // a drive root
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quelle);
    // Three of the cases touch Filme, two of them the same kat.db by different spellings, so the
    // old file is removed to make the count belong to this case.
    std::filesystem::remove(Host(c.database));
    Settings.AutoStart = true;
    Settings.Quelle = c.quelle;
    ConversionDialogue();
    EXPECT_EQ(Row(8), c.shown);
    EXPECT_EQ(Row(17), "Fehlerfrei :)");
    EXPECT_GE(TableRows(c.database), 1);
  }
  // These names would appear if the database name were joined to a start path without its final
  // backslash.
  EXPECT_FALSE(dir.Has("Filmekat.db"));
  EXPECT_FALSE(dir.Has("Filme.Archivkat.db"));
}

TEST_F(DialogueTest, StartPathThatIsNoFolderConvertsNothing) {
  dir.Put("Filme/liesmich", "kein Ordner");
  struct Case {
    const char* what;
    std::string quelle, typed;
  };
  const Case cases[] = {
      {"stored, a file", "M:\\Filme\\liesmich", ""},
      {"stored, trailing blank", "M:\\Filme ", ""},
      {"stored, missing", "M:\\Fehlt\\", ""},
      {"typed, a file", "", "m:\\filme\\liesmich"},
      {"empty field", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen_test::ResetScreen();
    // Stored paths start by themselves and typed ones through the editor, so both ways into the
    // conversion are checked.
    Settings.AutoStart = !c.quelle.empty();
    Settings.Quelle = c.quelle;
    if (c.quelle.empty()) Keys(c.typed + "{Enter}");  // a stored path: input ends in the editor
    EXPECT_THROW(ConversionDialogue(), EndOfInput);
    EXPECT_EQ(Row(9), "Pfad nicht gefunden");
    // A blank counter shows that no scan was started on the refused path.
    EXPECT_EQ(Counter(11), "");
  }
  const std::vector<std::string> log = Protocol();
  EXPECT_NE(std::find(log.begin(), log.end(), "Pfad nicht gefunden: M:\\Fehlt"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Pfad nicht gefunden: M:\\Filme\\liesmich"), log.end());
  // Filme/kat.db would appear if the trailing blank of "M:\Filme " were dropped, and kat.db if the
  // empty field were taken for the drive root.
  for (const char* db : {"kat.db", "Filme/kat.db"})
    EXPECT_FALSE(dir.Has(db)) << db;
  EXPECT_EQ(SavedQuelle(), "");
}

TEST_F(DialogueTest, RelativeNameLiesBelowTheStartFolder) {
  // The name typed below has neither drive nor backslash, so the folder set here decides where it
  // is looked up.
  StartFolder = "M:\\";
  Keys("filme{Enter}{Esc}");
  ConversionDialogue();
  EXPECT_EQ(Row(8), "M:\\Filme\\");
  EXPECT_EQ(TableRows("Filme/kat.db"), 2);
  EXPECT_FALSE(dir.Has("kat.db"));
}

TEST_F(DialogueTest, StarInTheConfirmationOpensTheChooserAgain) {
  Settings.Quelle = "M:\\Filme\\";
  Keys("*{Enter}");
  Down();  // Alpha (2001)
  F2();
  Keys("*{Enter}");  // typed over the pick: the chooser again
  // The chooser starts on the parent line again, not on the earlier pick, so it takes two steps to
  // reach beta.
  Down();
  Down();  // beta (1999)
  F2();
  Keys("{Enter}{Esc}");
  ConversionDialogue();
  EXPECT_EQ(Row(8), "M:\\FILME\\beta (1999)\\");
  EXPECT_EQ(TableRows("Filme/beta (1999)/kat.db"), 1);
  EXPECT_FALSE(dir.Has("Filme/Alpha (2001)/kat.db"));
}

TEST_F(DialogueTest, PickLeftByAnEndedRunIsNoPickOfThisOne) {
  // A valid pick is planted in the file the chooser hands its result over in. If the dialogue did
  // not discard it first, closing the chooser with Esc would convert beta.
  dir.Put("DIR.$$$", EncodeChooserState("M:\\Filme\\beta (1999)"));
  Settings.Quelle = "M:\\Filme\\";
  Keys("*{Enter}{Esc}");  // the chooser closes without a pick
  EXPECT_THROW(ConversionDialogue(), EndOfInput);
  EXPECT_EQ(Row(8), "M:\\FILME\\*\\");
  EXPECT_FALSE(dir.Has("Filme/beta (1999)/kat.db"));
}

// Adds a movie folder whose path is longer than the 79 cells of the path field: parent has 3 + 60
// + 1 + 60 + 1 = 125 characters, and folder has 125 + 70 + 1 = 196.
class LongPathTest : public DialogueTest {
 protected:
  void SetUp() override {
    DialogueTest::SetUp();
    if (IsSkipped()) return;
    parent = "M:\\" + std::string(60, 'a') + "\\" + std::string(60, 'b') + "\\";
    folder = parent + std::string(70, 'c') + "\\";
    WriteMovie(Host(std::string(60, 'a') + "/" + std::string(60, 'b') + "/" + std::string(70, 'c')),
               "Action", "8", "2001");
    database = std::string(60, 'a') + "/" + std::string(60, 'b') + "/" + std::string(70, 'c') + "/kat.db";
  }
  std::string parent, folder, database;
};

TEST_F(LongPathTest, StoredPathShowsShortenedAndEnterTakesItWhole) {
  Settings.Quelle = folder;
  Keys("{Enter}{Esc}");
  ConversionDialogue();
  // The shortened path fills the field exactly; the conversion below still has to use all 196
  // characters.
  EXPECT_EQ(Row(8).size(), 79u);
  EXPECT_NE(Row(8).find("..."), std::string::npos);
  EXPECT_EQ(Row(17), "Fehlerfrei :)");
  EXPECT_EQ(TableRows(database), 1);
  // Only the length is compared, because the saved path may differ from the stored one in upper
  // and lower case.
  EXPECT_EQ(SavedQuelle().size(), folder.size());
}

TEST_F(LongPathTest, ChooserPickOfALongFolderIsConverted) {
  Settings.Quelle = parent;
  Keys("*");  // on a shortened path the chooser opens at once
  Down();     // from the parent line to the one subfolder
  F2();
  Keys("{Enter}{Esc}");
  ConversionDialogue();
  EXPECT_EQ(TableRows(database), 1);
  EXPECT_EQ(SavedQuelle().size(), folder.size());
}

TEST_F(LongPathTest, OtherKeyEditsThePathCutToTheField) {
  Settings.Quelle = folder;
  // End is neither Enter, Esc nor the star, so it turns the shortened display into an ordinary
  // edit. The cut path names no existing folder, and Enter then leads to the not-found message.
  Keys("{End}{Enter}");
  EXPECT_THROW(ConversionDialogue(), EndOfInput);
  EXPECT_EQ(Row(9), "Pfad nicht gefunden");
  EXPECT_EQ(TableRows(database), -1);
}

// The field is 79 cells wide and a typed path ends there: keys typed beyond it
// overwrite the last cell, so 90 d's typed name the folder of 76 d's.
TEST_F(DialogueTest, ATypedPathTakesTheFieldsWidth) {
  // The drive and backslash take 3 cells, so 76 more characters fill the field of 79.
  const std::string name(76, 'd');
  WriteMovie(Host(name), "Action", "8", "2001");
  Keys("m:\\" + std::string(90, 'd') + "{Enter}{Esc}");
  ConversionDialogue();
  EXPECT_EQ(Row(17), "Fehlerfrei :)");
  EXPECT_EQ(TableRows(name + "/kat.db"), 1);
}

TEST_F(LongPathTest, EscOnAShortenedPathEnds) {
  Settings.Quelle = folder;
  Keys("{Esc}");
  ConversionDialogue();
  // Esc on the shortened display must end the dialogue without converting the stored folder,
  // although that folder exists.
  EXPECT_EQ(TableRows(database), -1);
}

TEST(RunExitCode, FollowsHowTheRunEnded) {
  struct Case {
    RunOutcomeRecord outcome;
    int code;
  };
  // A failed last conversion gives 1 whatever else happened. Ended input gives 1 only if no
  // conversion succeeded before it.
  const Case cases[] = {
      {{false, false, false, {}}, 0},  // ended at the prompt, nothing converted
      {{true, false, true, {}}, 0},    // converted, then input ended
      {{false, false, true, {}}, 1},   // input ended before any conversion
      {{true, true, false, {}}, 1},    // the last conversion failed
      {{true, true, true, {}}, 1},
  };
  for (const Case& c : cases) {
    RunOutcome = c.outcome;
    EXPECT_EQ(RunExitCode(), c.code);
  }
  // Puts the global back so that the flags of the last case don't reach tests that run later.
  RunOutcome = {};
}

}  // namespace
