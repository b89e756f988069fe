#include "conversion_fixture.h"
#include "conversion/kept_reads.h"

#include <algorithm>
#include <chrono>

using namespace conv_test;

namespace {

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

  const ::FolderScan scan = Scan();
  const std::string s = Start();
  std::vector<std::string> folders = {s, s + "Alpha\\", s + "Alpha\\Extras\\", s + "beta\\",
                                      s + "Delta\\", s + "Empty\\", s + "Eta\\",
                                      s + "Folder.xml\\", s + "Gamma\\", s + "Zeta\\"};
  EXPECT_EQ(scan.FolderList, folders);
  std::vector<std::string> xml = {s + "Alpha\\movie.xml", s + "beta\\Beta.XML",
                                  s + "Eta\\dangling.xml"};
  EXPECT_EQ(FilePaths(scan), xml);
  EXPECT_EQ(run_.ScanCounters.FolderCount, 9);
  EXPECT_EQ(run_.ScanCounters.XmlFileCount, 3);
  // Alpha\Extras, Empty and Folder.xml hold no *.XML entry at all; the start folder
  // holds one, the folder Folder.xml.
  EXPECT_EQ(run_.ScanCounters.EmptyFolderCount, 3);
  std::vector<std::string> protocol = ProtocolLines();
  std::vector<std::string> expected = {"Dir ohne XML: " + s + "Alpha\\Extras\\",
                                       "Dir ohne XML: " + s + "Empty\\",
                                       "Dir ohne XML: " + s + "Folder.xml\\"};
  EXPECT_EQ(protocol, expected);
  // Live reports: each growth as it happens, one at a time, and the end of every
  // folder's listing and of every folder's collection.
  int32_t found[3] = {}, listed = 0, collected = 0;
  for (const Report& r : reports_) {
    switch (r.step) {
      case Progress::FolderFound: EXPECT_EQ(r.counters.FolderCount, ++found[0]); break;
      case Progress::XmlFileFound: EXPECT_EQ(r.counters.XmlFileCount, ++found[1]); break;
      case Progress::FolderWithoutXml: EXPECT_EQ(r.counters.EmptyFolderCount, ++found[2]); break;
      case Progress::FolderListed: ++listed; break;
      case Progress::FolderCollected: ++collected; break;
      case Progress::EmptyXmlFound: ADD_FAILURE() << "the scan reads no file"; break;
      case Progress::Waiting: break;
    }
  }
  EXPECT_EQ(found[0], 9);
  EXPECT_EQ(found[1], 3);
  EXPECT_EQ(found[2], 3);
  EXPECT_EQ(listed, 10);
  EXPECT_EQ(collected, 10);
  ASSERT_FALSE(reports_.empty());
  EXPECT_EQ(reports_.back().step, Progress::FolderCollected);
  EXPECT_EQ(reports_.back().counters.XmlFileCount, 3);
}

TEST_F(FolderScan, OrderIgnoresCaseAndTheFileSystemOrder) {
  for (const char* name : {"b", "C", "a", "B2", "\xC3\xA4rger"})  // ärger
    WriteBytes(Movies(std::string(name) + "/m.xml"), "x");
  const std::vector<std::string> first = FilePaths(Scan());
  std::vector<std::string> names;
  for (const std::string& p : first) names.push_back(p.substr(Start().size()));
  std::vector<std::string> expected = {"a\\m.xml", "\xE4rger\\m.xml", "b\\m.xml", "B2\\m.xml",
                                       "C\\m.xml"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(FilePaths(Scan()), first);
}

// Folders and files come in the order of their paths' keys, however the walk or the
// folders' order leaves them: a sequel's folder sorts between its first part and that
// part's subfolders and files, and byte order is far from the keys' order.
TEST_F(FolderScan, FoldersAndFilesComeInTheOrderOfTheirPathsKeys) {
  int year = 1950;  // each file its own content and time, so one taken for another shows
  const auto write = [&](const std::string& rel) {
    WriteBytes(Movies(rel), "<movie><year>" + std::to_string(++year) + "</year></movie>");
    fs::last_write_time(Movies(rel), fs::file_time_type::clock::now() - std::chrono::minutes(year));
  };
  for (const char* name : {"Alien", "Alien 3", "Alien-Die Wiedergeburt", "alien 2", "Alien/Extras",
                           "Alien/Extras/Tief", "Alien 3/Making-of", "\xC3\x84rger", "Arger", "B"})  // Ärger
    write(std::string(name) + "/m.xml");
  const auto byKeys = [](std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
      const std::string ka = plat::CollationKey(a), kb = plat::CollationKey(b);
      return ka != kb ? ka < kb : a < b;
    });
    return paths;
  };
  const auto expectKeysOrder = [&](size_t files) {
    const ::FolderScan scan = ScanFolderTree(NewRun(), true);
    ASSERT_EQ(scan.Files.size(), files);
    EXPECT_EQ(FilePaths(scan), byKeys(FilePaths(scan)));
    EXPECT_EQ(scan.FolderList, byKeys(scan.FolderList));
    // What the walk found of each file stays with it through the sort.
    for (size_t k = 0; k < scan.Files.size(); ++k) {
      plat::DirEntry e;
      ASSERT_TRUE(plat::FindEntry(scan.Files[k].Path, e)) << scan.Files[k].Path;
      EXPECT_EQ(scan.Files[k].WriteTime, e.lastWriteTime) << scan.Files[k].Path;
      EXPECT_EQ(scan.Files[k].Stamp.WriteNs, e.writeTimeNs) << scan.Files[k].Path;
      // Windows reads nothing along, and its lookup of one name gives no change time.
      if (plat::kWindows) continue;
      EXPECT_EQ(scan.Files[k].Stamp, StampOf(e)) << scan.Files[k].Path;
      ASSERT_NE(scan.Files[k].ReadAt, ScannedFile::kNotReadAlong) << scan.Files[k].Path;
      std::string text = ReadBytes(fs::path(plat::HostPathUtf8(scan.Files[k].Path)));
      CleanMovieText(text);
      EXPECT_EQ(XmlReadAt(scan.XmlReads, scan.Files[k].ReadAt).Values.Year, ExtractXmlValues(text).Year)
          << scan.Files[k].Path;
    }
  };
  expectKeysOrder(10);
  // Many out of place: files by byte order in one folder, and a subfolder whose parent's
  // name begins two hundred sibling names.
  for (int i = 0; i < 300; ++i) {
    const char letter = static_cast<char>((i % 2 ? 'a' : 'A') + i % 26);
    write("Viele/" + std::string(1, letter) + std::to_string(i) + ".xml");
  }
  write("Reihe/Teil/m.xml");
  for (int i = 0; i < 200; ++i) fs::create_directories(Movies("Reihe " + std::to_string(i)));
  expectKeysOrder(311);
}

// Each physical folder is a movie of its own, even where Windows would see one name:
// letter case, the Windows-1252 upper-case table (names kept as UTF-8 bytes), three deep.
TEST_F(FolderScan, CaseTwinsAreFoldersOfTheirOwn) {
  const std::vector<std::string> twins = {
      "Film", "FILM", "\xC4\x8C" "apek", "\xC4\x9C" "apek",  // Čapek, Ĝapek
      "Deep/Deep/Deep", "Deep/Deep/DEEP", "Deep/DEEP/deep", "DEEP/deep/deep"};
  for (const std::string& name : twins) WriteBytes(Movies(name + "/m.xml"), "x");
  ::FolderScan scan = Scan();
  EXPECT_EQ(scan.Files.size(), twins.size());
  // Six at the top, Deep/Deep, Deep/DEEP, DEEP/deep and the four innermost folders.
  EXPECT_EQ(run_.ScanCounters.FolderCount, 13);
  EXPECT_EQ(run_.ScanCounters.XmlFileCount, static_cast<int32_t>(twins.size()));
}

// Windows keeps one of two names that differ only in letter case (under Wine both exist).
TEST_F(FolderScan, OnWindowsCaseTwinsAreOneFolder) {
  if (!plat::kWindows) GTEST_SKIP() << "names decide on Windows only";
  WriteBytes(Movies("Film/a.xml"), "x");
  WriteBytes(Movies("FILM/b.xml"), "x");
  EXPECT_EQ(Scan().FolderList.size(), 2u);
  EXPECT_EQ(run_.ScanCounters.FolderCount, 1);
}

TEST_F(FolderScan, AThousandSiblingsDifferingOnlyInCase) {
  // Every letter-case spelling of "moviefolk" (2^9 of them) and of "ab" padded with digits.
  std::vector<std::string> names;
  const std::string word = "moviefolk";
  for (unsigned mask = 0; mask < (1u << word.size()); ++mask) {
    std::string n = word;
    for (size_t i = 0; i < n.size(); ++i)
      if (mask & (1u << i)) n[i] = static_cast<char>(n[i] - 32);
    names.push_back(n);
  }
  for (unsigned mask = 0; names.size() < 1000; ++mask) {
    std::string n = "filmpaket" + std::to_string(mask >> 9);
    for (size_t i = 0; i < 9; ++i)
      if (mask & (1u << i)) n[i] = static_cast<char>(n[i] - 32);
    names.push_back(n);
  }
  for (const std::string& n : names) fs::create_directories(Movies(n));
  WriteBytes(Movies(names.back() + "/m.xml"), "x");
  ::FolderScan scan = Scan();
  EXPECT_EQ(scan.FolderList.size(), names.size() + 1);
  EXPECT_EQ(run_.ScanCounters.FolderCount, static_cast<int32_t>(names.size()));
  ASSERT_EQ(scan.Files.size(), 1u);
  EXPECT_EQ(scan.Files[0].Path, Start() + names.back() + "\\m.xml");
}

TEST_F(FolderScan, LinksIntoTheTreeAreNotWalkedTwice) {
  WriteBytes(Movies("A/B/C/m.xml"), "x");
  fs::create_directory_symlink(Movies("A"), Movies("A/B/C/up"));
  fs::create_directory_symlink(Movies("A/B"), Movies("Other"));
  EXPECT_EQ(Scan().Files.size(), 1u);
  EXPECT_EQ(run_.ScanCounters.FolderCount, 3);
}

TEST_F(FolderScan, AnUnlistableFolderCountsAsWithoutXml) {
  WriteBytes(Movies("Locked/Inner/m.xml"), "x");
  fs::permissions(Movies("Locked"), fs::perms::none);
  std::error_code denied;
  bool readable = fs::exists(Movies("Locked/Inner"), denied);  // a privileged user reads anyway
  if (!readable) {
    EXPECT_TRUE(Scan().Files.empty());
    EXPECT_EQ(run_.ScanCounters.FolderCount, 1);
    EXPECT_EQ(run_.ScanCounters.EmptyFolderCount, 2);
  }
  fs::permissions(Movies("Locked"), fs::perms::owner_all);
  if (readable) GTEST_SKIP() << "permissions do not hold for this user";
}

}  // namespace
