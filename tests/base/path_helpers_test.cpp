/*
 * Checks how backslash paths with drive letters are split, normalised and looked up. The text
 * functions run on tables of inputs and expected results, while the lookups run on a real folder
 * tree that the fixture builds and removes around each test. StartFolder and DriveSet are globals
 * shared by the tests, so a test that relies on one assigns it first instead of counting on what
 * another test left.
 */
#include "base/path_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// The last backslash ends the folder and the last dot after it starts the extension, so ".."
// splits into name "." and extension ".". A drive without a backslash still yields a root folder:
// "C:abc" has folder "C:\".
TEST(SplitFileName, FolderNameAndExtension) {
  struct Case {
    std::string path, folder, name, extension;
  } cases[] = {
      {"C:\\FILME\\film.xml", "C:\\FILME\\", "film", ".xml"},
      {"archive.tar.gz", "", "archive.tar", ".gz"},
      {"C:\\FILME\\", "C:\\FILME\\", "", ""},
      {"..", "", ".", "."},
      {"C:abc", "C:\\", "abc", ""},
      {"C:\\teil.2\\film", "C:\\teil.2\\", "film", ""},  // a dot in a folder is no extension
      {"C:/filme/film.xml", "C:\\", "/filme/film", ".xml"},  // "/" is an ordinary character
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SplitPath s = SplitFileName(c.path);
    EXPECT_EQ(s.folder, c.folder) << c.path;
    EXPECT_EQ(s.name, c.name) << c.path;
    EXPECT_EQ(s.extension, c.extension) << c.path;
  }
}

TEST(NormalizeSearchPath, GivesAnUpperCaseFolderWithDrive) {
  // Relative input is resolved against this folder, whose case is kept: "filme" gives
  // "C:\Start\FILME\", with just the typed part in capitals.
  StartFolder = "C:\\Start\\";
  struct Case {
    std::string typed, folder;
  } cases[] = {
      {"d", "D:\\"},
      {"d:", "D:\\"},
      {"d:filme", "D:\\FILME\\"},
      {"c:\\filme", "C:\\FILME\\"},
      {"c:\\filme\\*.xml", "C:\\FILME\\"},
      {"c:\\filme\\teil.2", "C:\\FILME\\"},  // a dotted last component is a file name
      {"filme", "C:\\Start\\FILME\\"},  // below the start folder
      {"\\filme", "C:\\FILME\\"},
      {"", "C:\\Start\\"},
      {"..", "C:\\Start\\"},
      {"c:\\filme\\*", "C:\\FILME\\*\\"},
      {"c:\\m\xFC" "ller\\", "C:\\M\xDCLLER\\"},
      {"c:\\a\\..\\b", "C:\\A\\..\\"},  // a dot anywhere makes the last component a name
      {"c:\\filme\\\\neu", "C:\\FILME\\\\NEU\\"},
      {"c:/filme/neu", "C:\\/FILME/NEU\\"},
      {"c:\\" + std::string(300, 'a'), "C:\\" + std::string(252, 'A') + "\\"},  // cut to 255
  };
  // In the longest case "C:\" and 252 letters make up the 255 characters kept; the closing
  // backslash comes on top, so the result has 256.
  for (const auto& c : cases) EXPECT_EQ(NormalizeSearchPath(c.typed), c.folder) << c.typed;
}

class PathHelpersOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps runs that share the temp folder from meeting in the same tree.
    host_ = fs::temp_directory_path() / ("vorla-paths-" + std::to_string(std::random_device{}()));
    fs::create_directories(host_ / "Filme" / "Neu");
    std::ofstream(host_ / "Filme" / "film.xml") << "x";
    folder_ = plat::ProgramPathFromHost(host_.string()) + "\\";
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports a failed removal instead of throwing out of the teardown.
    fs::remove_all(host_, ec);
  }
  fs::path host_;
  std::string folder_;
};

// Names match without regard to case, but wildcards match nothing, even where "*.XML" would fit
// film.xml.
TEST_F(PathHelpersOnDisk, PathExists) {
  DriveSet.reset();
  DriveSet.set('C');
  DriveSet.set('D');  // no such drive on disk: drive-only paths never touch it
  struct Case {
    std::string path;
    bool exists;
  } cases[] = {
      {"C:", true},
      {"c:\\", true},
      {"d:x", true},
      {"E:\\", false},
      {"", false},
      {folder_ + "Filme", true},
      {folder_ + "FILME\\", true},
      {folder_ + "filme\\FILM.XML", true},
      {folder_ + "Filme\\*.XML", false},
      {folder_ + "Filme\\film.xm?", false},
      {folder_ + "Filme\\fehlt.xml", false},
      {"D:\\Filme", false},
  };
  for (const auto& c : cases) EXPECT_EQ(PathExists(c.path), c.exists) << c.path;
}

// The path is an in-out argument and may change even when the result is false: "d:" becomes "D:\",
// and the missing "Nirgends\" loses its backslash. Wildcard paths come back untouched.
TEST_F(PathHelpersOnDisk, CheckStartPathGivesTheRealCase) {
  DriveSet.reset();
  DriveSet['C'] = true;
  const std::string start = folder_;
  struct Case {
    std::string path;
    bool found;
    std::string after;
  } cases[] = {
      {"", false, ""},
      {start + "F*", false, start + "F*"},
      {start + "?", false, start + "?"},
      {"c:", true, "C:\\"},
      {"C:\\", true, "C:\\"},
      {"d:", false, "D:\\"},
      {start + "FILME\\", true, start + "Filme\\"},
      {start + "Filme\\NEU\\", true, start + "Filme\\Neu\\"},
      {start + "Filme\\film.xml", true, start + "Filme\\film.xml"},
      {start + "Nirgends\\", false, start + "Nirgends"},
  };
  for (Case& c : cases) {
    // The call rewrites its argument, so it gets a copy and c.path stays intact for the failure
    // message.
    std::string path = c.path;
    EXPECT_EQ(CheckStartPath(path), c.found) << c.path;
    EXPECT_EQ(path, c.after) << c.path;
  }
}

TEST(InitPathHelpers, CurrentFolderAndDrives) {
  InitPathHelpers();
  EXPECT_EQ(StartFolder, plat::CurrentFolder() + (plat::CurrentFolder() == "C:\\" ? "" : "\\"));
  EXPECT_EQ(StartFolder.back(), '\\');
  EXPECT_TRUE(DriveSet.test('C'));
  // The mask has one bit per drive, so its bit count must equal the number of letters in the set.
  EXPECT_EQ(DriveSet.count(), static_cast<size_t>(__builtin_popcount(plat::LogicalDriveMask())));
}

}  // namespace
