#include "conversion_fixture.h"

#include <algorithm>

using namespace conv_test;

namespace {

std::string Cell(int column, int row, int count) {
  std::string out;
  for (int c = column; c < column + count; ++c) out += static_cast<char>(ScreenCharAt(c, row));
  return out;
}

class FolderScan : public ConversionTest {};

TEST_F(FolderScan, ListsCountsAndLogsLikeTheTreeHasIt) {
  WriteBytes(Movies("Alpha/movie.xml"), "x");
  WriteBytes(Movies("Alpha/Extras/clip.txt"), "x");
  WriteBytes(Movies("beta/Beta.XML"), "x");
  WriteBytes(Movies("beta/VIEW.XML"), "x");
  WriteBytes(Movies("Gamma/View.xml"), "x");        // only VIEW: not empty, no movie
  WriteBytes(Movies("Delta/.hidden.xml"), "x");     // only hidden: the same
  WriteBytes(Movies(".Hidden/movie.xml"), "x");     // hidden folder: not walked
  WriteBytes(Movies(".Hidden/Deep/movie.xml"), "x");
  fs::create_directories(Movies("Empty"));
  fs::create_directories(Movies("Eta"));
  fs::create_symlink(Movies("Eta/nowhere.xml"), Movies("Eta/dangling.xml"));
  fs::create_directories(Movies("Zeta"));
  ASSERT_EQ(std::system(("mkfifo " + Quote(Movies("Zeta/movie.xml").string())).c_str()), 0);
  fs::create_directory_symlink(Movies(""), Movies("Alpha/Loop"));  // back to the start
  fs::create_directories(Movies("Folder.xml"));  // matches *.XML but is a folder

  ScanFolderTree(Start());
  const std::string s = Start();
  std::vector<std::string> folders = {s, s + "Alpha\\", s + "Alpha\\Extras\\", s + "beta\\",
                                      s + "Delta\\", s + "Empty\\", s + "Eta\\",
                                      s + "Folder.xml\\", s + "Gamma\\", s + "Zeta\\"};
  EXPECT_EQ(FolderList, folders);
  std::vector<std::string> xml = {s + "Alpha\\movie.xml", s + "beta\\Beta.XML",
                                  s + "Eta\\dangling.xml"};
  EXPECT_EQ(XmlFileList, xml);
  EXPECT_EQ(ScanCounters.FolderCount, 9);
  EXPECT_EQ(ScanCounters.XmlFileCount, 3);
  // Alpha\Extras, Empty and Folder.xml hold no *.XML entry at all; the start folder
  // holds one, the folder Folder.xml.
  EXPECT_EQ(ScanCounters.EmptyFolderCount, 3);
  std::vector<std::string> protocol = ProtocolLines();
  std::vector<std::string> expected = {"Dir ohne XML: " + s + "Alpha\\Extras\\",
                                       "Dir ohne XML: " + s + "Empty\\",
                                       "Dir ohne XML: " + s + "Folder.xml\\"};
  EXPECT_EQ(protocol, expected);
  // Live counters at column 16 of rows 11, 12 and 14.
  EXPECT_EQ(Cell(1, 11, 20), std::string(15, ' ') + "   9 ");
  EXPECT_EQ(Cell(16, 12, 4), "   3");
  EXPECT_EQ(Cell(16, 14, 4), "   3");
}

TEST_F(FolderScan, OrderIgnoresCaseAndTheFileSystemOrder) {
  for (const char* name : {"b", "C", "a", "B2", "\xC3\xA4rger"})  // ärger
    WriteBytes(Movies(std::string(name) + "/m.xml"), "x");
  ScanFolderTree(Start());
  std::vector<std::string> names;
  for (const std::string& p : XmlFileList) names.push_back(p.substr(Start().size()));
  std::vector<std::string> expected = {"a\\m.xml", "\xE4rger\\m.xml", "b\\m.xml", "B2\\m.xml",
                                       "C\\m.xml"};
  EXPECT_EQ(names, expected);
  std::vector<std::string> first = XmlFileList;
  ScanFolderTree(Start());
  EXPECT_EQ(XmlFileList, first);
}

TEST_F(FolderScan, FoldersDifferingOnlyInCaseAreOneEntry) {
  WriteBytes(Movies("Film/a.xml"), "x");
  WriteBytes(Movies("FILM/b.xml"), "x");
  ScanFolderTree(Start());
  EXPECT_EQ(ScanCounters.FolderCount, 1);
  EXPECT_EQ(FolderList.size(), 2u);
}

TEST_F(FolderScan, LinksIntoTheTreeAreNotWalkedTwice) {
  WriteBytes(Movies("A/B/C/m.xml"), "x");
  fs::create_directory_symlink(Movies("A"), Movies("A/B/C/up"));
  fs::create_directory_symlink(Movies("A/B"), Movies("Other"));
  ScanFolderTree(Start());
  EXPECT_EQ(ScanCounters.FolderCount, 3);
  EXPECT_EQ(XmlFileList.size(), 1u);
}

TEST_F(FolderScan, AnUnlistableFolderCountsAsWithoutXml) {
  WriteBytes(Movies("Locked/Inner/m.xml"), "x");
  fs::permissions(Movies("Locked"), fs::perms::none);
  std::error_code denied;
  bool readable = fs::exists(Movies("Locked/Inner"), denied);  // a privileged user reads anyway
  if (!readable) {
    ScanFolderTree(Start());
    EXPECT_EQ(ScanCounters.FolderCount, 1);
    EXPECT_EQ(ScanCounters.EmptyFolderCount, 2);
    EXPECT_TRUE(XmlFileList.empty());
  }
  fs::permissions(Movies("Locked"), fs::perms::owner_all);
  if (readable) GTEST_SKIP() << "permissions do not hold for this user";
}

}  // namespace
