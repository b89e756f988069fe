// A typed start path goes into the settings file and must come back unchanged at the
// next start, also when it holds characters the settings syntax uses itself.
#include "conversion/conversion.h"
#include "driver/driver.h"
#include "tests/driver/driver_test_util.h"

using namespace driver_test;

namespace {

class StoredStartPathTest : public DriveFixture {
 protected:
  void SetUp() override {
    DriveFixture::SetUp();
    if (IsSkipped()) return;
    Settings.Zieldb = "kat.db";
    Settings.Table = "Filme";
    WriteSettingsFile(SettingsPath);
    RunOutcome = {};
  }
};

TEST_F(StoredStartPathTest, SemicolonInTheFolderNameComesBackAtTheNextStart) {
  WriteMovie(Host("Filme;2/Alpha (2001)"), "Action", "8.5", "2001");
  Keys("m:\\filme;2{Enter}{Esc}");
  ConversionDialogue();
  ASSERT_TRUE(RunOutcome.anyConversionSucceeded);

  Settings = SettingsRecord{};
  LoadSettings(SettingsPath);
  EXPECT_EQ(Settings.Quelle, "M:\\Filme;2\\");
}

// Every stored start path converts the folder it names, and the database lands in that
// folder: a twin that differs only in letter case, ".", "..", a name in UTF-8 bytes.
TEST_F(StoredStartPathTest, TheStoredPathConvertsTheFolderItNames) {
  WriteMovie(Host("casetwin/Film/film/Movie A"), "A", "5", "2001");
  WriteMovie(Host("casetwin/film/film/Movie B"), "B", "5", "2002");
  WriteMovie(Host("M\xC3\xBCller/Movie C"), "C", "5", "2003");
  WriteMovie(Host("Punkt/Movie D"), "D", "5", "2004");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(Host("Punkt"));
  InitPathHelpers();  // the start folder is M:\Punkt\ now
  struct Case {
    std::string quelle;
    std::string database;  // host path, relative to drive M:
    std::string shown;     // the start path of row 16
    std::string folders;   // the table's folder column
  } cases[] = {
      {"M:\\casetwin\\Film\\film", "casetwin/Film/film/kat.db", "M:\\casetwin\\Film\\film\\", "Movie A"},
      {"M:\\casetwin\\film\\film\\", "casetwin/film/film/kat.db", "M:\\casetwin\\film\\film\\", "Movie B"},
      // Upper case finds no exact name: the first match in byte order, from the left.
      {"M:\\CASETWIN\\FILM\\FILM\\", "casetwin/Film/film/kat.db", "M:\\CASETWIN\\FILM\\film\\", "Movie A"},
      {"M:\\M\xC3\xBCller\\", "M\xC3\xBCller/kat.db", "M:\\M\xFCller\\", "Movie C"},
      {".", "Punkt/kat.db", "M:\\Punkt\\", "Movie D"},
      {"..", "Punkt/kat.db", "M:\\Punkt\\", "Movie D"},
      {"M:.", "kat.db", "M:\\", "Movie D"},
      {"M:..", "kat.db", "M:\\", "Movie D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quelle);
    WriteSettingsFile(SettingsPath);
    WriteSettingValue(SettingsPath, "Programm", "Quelle", c.quelle);
    std::filesystem::remove(Host(c.database));
    Settings.AutoStart = true;
    Settings.Quelle = c.quelle;
    RunOutcome = {};
    ConversionDialogue();
    EXPECT_TRUE(RunOutcome.anyConversionSucceeded);
    EXPECT_EQ(Row(16), "Schreibe " + c.shown + "kat.db");
    EXPECT_TRUE(std::filesystem::exists(Host(c.database)));
    const std::string query = "sqlite3 '" + Host(c.database).string() +
                              "' \"SELECT Folder FROM Filme WHERE Folder LIKE '%Movie%';\"";
    std::string folders;
    if (FILE* p = popen(query.c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, p)) folders += buf;
      pclose(p);
    }
    if (!c.folders.empty() && c.quelle.find('.') == std::string::npos) {
      EXPECT_EQ(folders, c.folders + "\n");
    } else {
      EXPECT_NE(folders.find(c.folders), std::string::npos) << folders;
    }
    // "." and ".." stay in the file as the user wrote them.
    if (c.quelle.find('.') != std::string::npos) {
      EXPECT_EQ(ReadString(SettingsPath, "Programm", "Quelle", ""), c.quelle);
    }
  }
  std::filesystem::current_path(before);
  InitPathHelpers();
}

}  // namespace
