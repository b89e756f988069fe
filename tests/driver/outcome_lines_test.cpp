// The lines for scripts: their form, and that a conversion writes one only when
// standard output is not a terminal.
#include "driver/outcome_lines.h"

#include "driver/driver.h"
#include "tests/driver/driver_test_util.h"

using namespace driver_test;

namespace {

TEST(ScriptLines, FormAndEncoding) {
  const ScanCountersRecord counters{12, 10, 1, 2};
  struct Case {
    std::string line, expected;
  };
  const Case cases[] = {
      {ConversionLine("C:\\FILME\\katalog.db", counters, "fehlerfrei"),
       "Vorla-SQL: C:\\FILME\\katalog.db: 12 Verzeichnisse, 10 XML-Dateien, 1 leere XML, 2 leere Dir: "
       "fehlerfrei\n"},
      {ConversionLine("C:\\FILME\\katalog.db", {}, "Fehler in ZlNr 3: SQLite Error 5 - database is locked"),
       "Vorla-SQL: C:\\FILME\\katalog.db: 0 Verzeichnisse, 0 XML-Dateien, 0 leere XML, 0 leere Dir: "
       "Fehler in ZlNr 3: SQLite Error 5 - database is locked\n"},
      // Windows-1252 and UTF-8 names both come out as UTF-8.
      {ConversionLine("C:\\K\xC4SE\\\xE6\x97\xA5\\k.db", counters, "fehlerfrei"),
       "Vorla-SQL: C:\\K\u00C4SE\\\u65E5\\k.db: 12 Verzeichnisse, 10 XML-Dateien, 1 leere XML, "
       "2 leere Dir: fehlerfrei\n"},
      // What the load changed stands last before the outcome, after the NFO hint.
      {ConversionLine("C:\\F\\k.db", counters, "fehlerfrei", 3, "3 neu, 2 entfernt, 1 ge\xE4ndert"),
       "Vorla-SQL: C:\\F\\k.db: 12 Verzeichnisse, 10 XML-Dateien, 1 leere XML, 2 leere Dir, "
       "3 Dir nur mit NFO (NFO lesen = TRUE liest sie), 3 neu, 2 entfernt, 1 ge\u00E4ndert: fehlerfrei\n"},
      {StopLine("Pfad nicht gefunden: C:\\FILME\\"), "Vorla-SQL: Pfad nicht gefunden: C:\\FILME\\\n"},
      // A reason spread over lines stays one line.
      {StopLine("Ein-/Ausgabefehler: C:\\a.txt: kaputt\r\nwirklich"),
       "Vorla-SQL: Ein-/Ausgabefehler: C:\\a.txt: kaputt  wirklich\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, c.expected);
}

class ScriptLineTest : public DriveFixture {
 protected:
  void SetUp() override {
    DriveFixture::SetUp();
    if (IsSkipped()) return;
    WriteMovie(Host("Filme/Alpha (2001)"), "Action", "8.5", "2001");
    std::filesystem::create_directories(Host("Filme/Leer"));
    Settings.Zieldb = "kat.db";
    Settings.Table = "Filme";
    Settings.AutoStart = true;
    Settings.Quelle = "M:\\Filme\\";
    WriteSettingsFile(SettingsPath);
    RunOutcome = {};
  }
  // What one pass of the dialogue writes to standard output.
  std::string Output(bool terminal) {
    plat::mem::SetStandardOutputTerminal(terminal);
    testing::internal::CaptureStdout();
    ConversionDialogue();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(ScriptLineTest, AConversionWritesItsLineOnlyWhenNoTerminalShowsTheScreen) {
  EXPECT_EQ(Output(false),
            "Vorla-SQL: M:\\Filme\\kat.db: 2 Verzeichnisse, 1 XML-Dateien, 0 leere XML, 2 leere Dir, "
            "1 neu, 0 entfernt, 0 ge\xC3\xA4ndert: fehlerfrei\n");
  EXPECT_EQ(Output(true), "");
}

// A start path stored in the host's own form is shown in drive form only, never mixed
// ("/home/anna/Filme/\kat.db").
TEST_F(ScriptLineTest, AHostFormStartPathShowsTheDatabaseInDriveForm) {
  for (const std::string& quelle : {root_.string() + "/Filme/", root_.string() + "/Filme"}) {
    Settings.Quelle = quelle;
    std::filesystem::remove(root_ / "Filme/kat.db");
    EXPECT_EQ(Output(false),
              "Vorla-SQL: M:\\Filme\\kat.db: 2 Verzeichnisse, 1 XML-Dateien, 0 leere XML, 2 leere Dir, "
              "1 neu, 0 entfernt, 0 ge\xC3\xA4ndert: fehlerfrei\n")
        << quelle;
    EXPECT_EQ(TrimRightText(ReadScreenLine(1, 79, 16)), "Schreibe M:\\Filme\\kat.db") << quelle;
  }
}

TEST_F(ScriptLineTest, MissingTargetsNameTheReasonAndWriteNothing) {
  Settings.Zieldb = "";
  EXPECT_EQ(Output(false), "");
  EXPECT_EQ(RunOutcome.stopReason, "Zieldb fehlt");
}

}  // namespace
