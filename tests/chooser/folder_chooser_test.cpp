// The folder chooser on the in-memory console: listing, walking, picking, and the
// DIR.$$$ records it reads and rewrites.
#include "chooser/folder_chooser.h"

#include "chooser/pick_list.h"
#include "tests/driver/driver_test_util.h"

using namespace driver_test;

namespace {

TEST(ShortenText, KeepsHeadAndTailOfLongTexts) {
  const std::string hundred = std::string(21, 'a') + std::string(33, 'b') + std::string(46, 'c');
  const std::string ninety = std::string(23, 'a') + std::string(18, 'b') + std::string(49, 'c');
  struct Case {
    std::string text;
    int width;
    std::string expected;
  };
  const Case cases[] = {
      {"kurz", 70, "kurz"},
      {"  fits when trimmed  ", 18, "fits when trimmed"},
      {hundred, 70, std::string(21, 'a') + "..." + std::string(46, 'c')},
      {ninety, 75, std::string(23, 'a') + "..." + std::string(49, 'c')},
      // blanks at the end of the head are dropped; the tail takes their place
      {std::string(19, 'a') + "  " + std::string(79, 'z'), 70,
       std::string(19, 'a') + "..." + std::string(48, 'z')},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenText(c.text, c.width), c.expected) << c.text;
}

TEST(ChooserState, RecordsHoldLengthPathAndZeros) {
  const std::string record = EncodeChooserState("C:\\FILME\\..");
  ASSERT_EQ(record.size(), ChooserStateSize);
  EXPECT_EQ(record[0], 11);
  EXPECT_EQ(record.substr(1, 11), "C:\\FILME\\..");
  EXPECT_EQ(record.find_first_not_of('\0', 12), std::string::npos);
  EXPECT_EQ(DecodeChooserState(record), "C:\\FILME\\..");
  EXPECT_EQ(DecodeChooserState(EncodeChooserState(std::string(300, 'x'))), std::string(255, 'x'));
}

class ChooserTest : public DriveFixture {
 protected:
  ChooserTest() { extraDrives = ";N=" + dir.Host("n").string(); }
  void SetUp() override {
    DriveFixture::SetUp();
    if (IsSkipped()) return;
    for (const char* folder : {"Filme/alpha", "Filme/Beta", "Filme/.versteckt", "Filme/gamma.d",
                               "Filme/alpha/innen", "n/Serien"})
      std::filesystem::create_directories(Host(folder));
    dir.Put("DIR.$$$", "");
  }
  std::vector<std::string> Records() {
    std::vector<std::string> paths;
    EXPECT_TRUE(ReadChooserStates(ChooserStatePath, paths));
    return paths;
  }
};

TEST_F(ChooserTest, ListsParentSortedSubfoldersAndOtherDrives) {
  // Shift+F10 while the chooser waits: the hot key's hook reads the screen.
  std::vector<std::string> shown;
  CaptureHook = [&shown] {
    for (int row = 1; row <= 25; ++row) shown.push_back(Row(row));
  };
  Keys("{ShiftF10}{Esc}");
  ChooseDirectory("m:\\Filme\\*", ChooserStatePath);
  CaptureHook = nullptr;
  ASSERT_EQ(shown.size(), 25u);
  EXPECT_EQ(shown[1], "  m:\\Filme\\*");  // box column 2 is screen column 3
  EXPECT_EQ(shown[2], "  <DIR> ..\\..");
  EXPECT_EQ(shown[3], "  <DIR> alpha");  // case ignored in the order; hidden not listed
  EXPECT_EQ(shown[4], "  <DIR> Beta");
  EXPECT_EQ(shown[5], "  <DIR> gamma.d");
  EXPECT_EQ(shown[6].substr(0, 12), "  C:  Platte");
  EXPECT_EQ(shown[7].substr(0, 12), "  N:  Platte");  // the listed drive M has no line
  EXPECT_EQ(shown[8], "");
  EXPECT_EQ(shown[23].substr(0, 61), "  <Enter> Zum \xFC" "bergeordneten Verzeichnis  <F2> StartPfad-Wahl");
  EXPECT_EQ(shown[23].substr(68, 10), "<ESC> Ende");
  EXPECT_EQ(OpenBoxCount(), 0);
  EXPECT_EQ(Row(3), "");         // the screen beneath is back
  EXPECT_TRUE(Records().empty());  // Esc: DIR.$$$ as it was
}

TEST_F(ChooserTest, F2OnTheParentLineRecordsFolderDotDot) {
  F2();
  ChooseDirectory("M:\\Filme\\*", ChooserStatePath);
  EXPECT_EQ(Records(), std::vector<std::string>{"M:\\Filme\\.."});
}

TEST_F(ChooserTest, EnterWalksIntoASubfolderAndBackToTheParent) {
  Down();
  Keys("{Enter}");  // into alpha
  Keys("{Enter}");  // its parent line: back to M:\Filme\ .
  Down();
  Down();
  F2();  // Beta
  ChooseDirectory("M:\\Filme\\*", ChooserStatePath);
  EXPECT_EQ(Records(), std::vector<std::string>{"M:\\Filme\\Beta"});
}

TEST_F(ChooserTest, DriveLinesMoveToTheRootAndTheOldDriveGetsItsLine) {
  CtrlPgDn();       // the last line: drive N
  Keys("{Enter}");  // N:\ has no parent line; its first line is Serien
  CtrlPgDn();       // now the last line is drive M
  F2();
  ChooseDirectory("M:\\Filme\\*", ChooserStatePath);
  EXPECT_EQ(Records(), std::vector<std::string>{"M"});
}

TEST_F(ChooserTest, WholeRecordsOnlyAndEscKeepsThem) {
  std::string bytes = EncodeChooserState("M:\\Filme\\alpha") + EncodeChooserState("N:\\Serien");
  bytes += std::string(100, '\x7F');  // a short tail is not a record
  dir.Put("DIR.$$$", bytes);
  Keys("{Esc}");
  ChooseDirectory("M:\\Filme\\*", ChooserStatePath);
  EXPECT_EQ(Records(), (std::vector<std::string>{"M:\\Filme\\alpha", "N:\\Serien"}));
  EXPECT_EQ(dir.Get("DIR.$$$").size(), 2 * ChooserStateSize);
}

TEST_F(ChooserTest, GarbageRecordEndsAtItsFirstZeroByte) {
  std::string record(ChooserStateSize, '\xE4');
  record[0] = static_cast<char>(255);
  record[6] = '\0';
  dir.Put("DIR.$$$", record);
  EXPECT_EQ(Records(), std::vector<std::string>{std::string(5, '\xE4')});
}

TEST_F(ChooserTest, MissingStateFileMeansNothingIsShownOrWritten) {
  std::filesystem::remove(Host("DIR.$$$"));
  ChooseDirectory("M:\\Filme\\*", ChooserStatePath);  // reads no key: the script is empty
  EXPECT_EQ(Row(3), "");
  EXPECT_FALSE(dir.Has("DIR.$$$"));
}

TEST(DriveSpaceText, GigabytesWithTheLocaleSeparator) {
  const char sep = plat::ThousandsSeparator();
  const std::string two000 = sep ? std::string("2") + sep + "000" : "2000";
  EXPECT_EQ(DriveSpaceText(2000LL << 30, (5LL << 30) + 123), two000 + " GB gesamt, 5 GB frei");
  EXPECT_EQ(DriveSpaceText(-1, -1), "0 GB gesamt, 0 GB frei");
  EXPECT_EQ(DriveSpaceText(0, 0), "<Nicht auf eingelegtes Medium \xFC" "berpr\xFC" "ft>");
}

}  // namespace
