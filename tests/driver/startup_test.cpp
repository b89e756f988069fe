// The start-up sequence and the title and status bars on the in-memory console.
#include "driver/driver.h"
#include "tests/driver/driver_test_util.h"

using namespace driver_test;

namespace {

// Takes the attribute from SetColorCode itself, by setting the code and reading the result back,
// so expected colours follow the same mapping as the drawing code. The attribute in force before
// is put back, so a call between two checks changes nothing on the console.
uint8_t AttributeOf(uint8_t colorCode) {
  const uint8_t saved = TextAttribute();
  SetColorCode(colorCode);
  const uint8_t attribute = TextAttribute();
  SetTextAttribute(saved);
  return attribute;
}

class StartupTest : public DriveFixture {
 protected:
  void SetUp() override {
    DriveFixture::SetUp();
    if (IsSkipped()) return;
    RunOutcome = {};
  }
  // The list file and the protocol are globals that outlive a test, so they are closed before the
  // base fixture takes its folder down.
  void TearDown() override {
    ListFile.CloseQuietly();
    ProtocolText.CloseQuietly();
    DriveFixture::TearDown();
  }
};

TEST_F(StartupTest, FirstStartCreatesSettingsListAndEmptyProtocol) {
  // No key at all: input ends at the end prompt, before any conversion.
  EXPECT_EQ(StartupSequence(), 1);
  EXPECT_EQ(Lines("vorla-sql.INI").size(), 60u);
  const std::vector<std::string> list = Lines("Liste.txt");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].rfind("vorla-sql V1.06 05/12   ", 0), 0u) << list[0];
  EXPECT_EQ(list[1], "ProgrammPfad: M:\\");
  // The literal is split after \xDC because a hex escape takes in every hex digit that follows,
  // and the "b" and "e" of the word are such digits.
  EXPECT_EQ(list[2], "Protokoll: M:\\Protokoll.TXT \xDC" "berschrieben=TRUE");
  EXPECT_TRUE(dir.Has("Protokoll.TXT"));
  EXPECT_EQ(dir.Get("Protokoll.TXT"), "");
  EXPECT_FALSE(dir.Has("DIR.$$$"));
  EXPECT_EQ(ProtocolFile, nullptr);
  EXPECT_EQ(Row(1), "");  // the screen is left empty
}

TEST_F(StartupTest, AppendingKeepsTheOldProtocolAfterOneEmptyLine) {
  Settings.OverwriteProtocol = false;
  WriteSettingsFile(SettingsPath);
  dir.Put("Protokoll.TXT", "alt\r\n");
  Keys("{Enter}");  // the end prompt
  EXPECT_EQ(StartupSequence(), 0);
  // The old text keeps its own line end, and the second CR LF is the one empty line that separates
  // the runs.
  EXPECT_EQ(dir.Get("Protokoll.TXT"), "alt\r\n\r\n");
  EXPECT_EQ(Lines("Liste.txt")[2], "Protokoll: M:\\Protokoll.TXT \xDC" "berschrieben=FALSE");
}

TEST_F(StartupTest, AutoStartConvertsAndEndOfInputEndsTheRunWithSuccess) {
  WriteMovie(Host("Filme/Alpha (2001)"), "Action", "8.5", "2001");
  WriteSettingsFile(SettingsPath);
  WriteSettingValue(SettingsPath, "Programm", "Zieldb", "kat.db");
  WriteSettingValue(SettingsPath, "Programm", "Table ", "Filme");
  // The quotes are part of the stored value. The database is still expected in Filme, so loading
  // must strip them before the path is used.
  WriteSettingValue(SettingsPath, "Programm", "Quelle", "\"M:\\Filme\\\"");
  WriteSettingValue(SettingsPath, "Programm", "AutoStart", "TRUE");
  // No key is queued here either, but AutoStart has converted before the input ends, so the result
  // is 0 and not the 1 of a first start.
  EXPECT_EQ(StartupSequence(), 0);
  EXPECT_TRUE(dir.Has("Filme/kat.db"));
  EXPECT_FALSE(dir.Has("DIR.$$$"));
  const std::vector<std::string> log = Lines("Protokoll.TXT");
  // Without this guard, size() - 2 would wrap around on a log of fewer than two lines.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "M:\\Filme\\kat.db fehlerfrei erzeugt");
  EXPECT_EQ(log.back(), "Katalog neu angelegt mit 1 Filmen");
}

TEST_F(StartupTest, UnwritableListFileStopsWithTheFileNamed) {
  std::filesystem::create_directories(Host("Liste.txt"));  // cannot be opened as a file
  try {
    StartupSequence();
    FAIL() << "no input/output error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.path, "M:\\Liste.txt");
    EXPECT_FALSE(e.reason.empty());
  }
  // Neither file exists yet, which pins the order: the list file is opened before the settings and
  // the protocol are created.
  EXPECT_FALSE(dir.Has("vorla-sql.INI"));
  EXPECT_FALSE(dir.Has("Protokoll.TXT"));
}

TEST_F(StartupTest, TitleBarShowsNameAndTextOrVersion) {
  DrawTitleBar("");
  EXPECT_EQ(ReadScreenLine(1, 23, 1), " FILMDB   [V1.06 05/12]");
  EXPECT_EQ(ScreenAttrAt(2, 1), AttributeOf(5));
  EXPECT_EQ(ScreenAttrAt(9, 1), AttributeOf(4));
  EXPECT_EQ(ReadScreenLine(69, 80, 1), "INS CAPS NUM");

  const std::string text(60, 'x');
  DrawTitleBar(text);
  // The text area is columns 9 to 62: of the 60 characters 53 fit, in columns 9 to 61, and column
  // 62 stays blank.
  EXPECT_EQ(ReadScreenLine(9, 62, 1), std::string(53, 'x') + " ");
}

TEST_F(StartupTest, ClearStatusLineKeepsWindowCursorAndColour) {
  SetWindow(10, 5, 40, 12);
  GotoXY(3, 4);
  WriteAt("Status", 1, 8, 0, 0);  // window row 8 is screen row 12
  // Set again so that the expected position does not depend on where WriteAt leaves the cursor.
  GotoXY(3, 4);
  SetColorCode(20);
  const uint8_t attribute = TextAttribute();
  ClearStatusLine();
  // The window corners are packed from zero, row in the high byte and column in the low one:
  // column 10, row 5 becomes 9 and 4.
  EXPECT_EQ(WindowMin, (4 << 8) | 9);
  EXPECT_EQ(WindowMax, (11 << 8) | 39);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 4);
  EXPECT_EQ(TextAttribute(), attribute);
  EXPECT_EQ(Row(25), "");
  EXPECT_TRUE(screen_test::AllAttr(1, 25, 80, ScreenAttrAt(1, 25)));
}

}  // namespace
