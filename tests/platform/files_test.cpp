// Folders and files through program paths: the drive map, case-insensitive look-up,
// names outside Windows-1252, attributes and wildcards, on a real tree.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/path_helpers.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// The forms a host name takes in a program path: Windows-1252 bytes where every character has one,
// otherwise UTF-8 bytes, and a private-use character for one that Windows forbids in names. The
// first literal is split because "b" is a hex digit that \xDC would swallow.
const std::string kUeberfall = "\xDC" "berfall";         // Überfall in Windows-1252
const std::string kJapan = "\xE6\x97\xA5\xE6\x9C\xAC";   // 日本: no Windows-1252 form
const std::string kWasQuestion = "Was\xEF\x80\xBF";      // "Was?" with ? as U+F03F

// Keeps the order of the listing, so comparing with a fixed list checks the sorting as well as the
// names.
std::vector<std::string> Names(const std::vector<plat::DirEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

// Filme/ Überfall/{movie.xml,VIEW.XML} 日本/film.xml Was?/x.xml Mixed/ mixed/ .versteckt/
//        pipe (FIFO) loop -> Filme, dangling -> nowhere
class FileTree : public ::testing::Test {
 protected:
  // The random number in the folder name keeps runs side by side out of each other's tree. "Mixed"
  // and "mixed" must be two folders, so the tree needs a file system that tells letter case apart.
  void SetUp() override {
    // /tmp keeps the upper-cased paths below 80 characters, the cut of NormalizeSearchPath.
    host_ = fs::path("/tmp") / ("vorla-files-" + std::to_string(std::random_device{}()));
    fs::path filme = host_ / "Filme";
    fs::create_directories(filme / "Überfall");
    fs::create_directories(filme / "日本");
    fs::create_directories(filme / "Was?");
    fs::create_directories(filme / "Mixed");
    fs::create_directories(filme / "mixed");
    fs::create_directories(filme / ".versteckt");
    Put(filme / "Überfall" / "movie.xml", "<movie/>");
    Put(filme / "Überfall" / "VIEW.XML", "");
    Put(filme / "日本" / "film.xml", "x");
    Put(filme / "Was?" / "x.xml", "x");
    Put(filme / "Mixed" / "upper", "");
    Put(filme / "mixed" / "lower", "");
    ASSERT_EQ(mkfifo((filme / "pipe").c_str(), 0600), 0);
    fs::create_directory_symlink(filme, filme / "loop");
    fs::create_symlink(host_ / "nowhere", filme / "dangling");
    root_ = plat::ProgramPathFromHost(host_.string());
    // With no drive map set, the host's root is drive C:, and the tests build on that form of
    // root_.
    ASSERT_EQ(root_.substr(0, 3), "C:\\");
  }
  // The variable is cleared here and not in the test that sets it, so a failed ASSERT there cannot
  // leave it to the next test. remove_all deletes links without following them, so "loop" does no
  // harm, and the error code keeps it from throwing.
  void TearDown() override {
    unsetenv("VORLASQL_DRIVES");
    std::error_code ec;
    fs::remove_all(host_, ec);
  }
  // The stream is a temporary that closes at the end of the statement, so the bytes are written
  // when Put returns. A failed write is not reported here; it shows up in the test that needs the
  // file.
  static void Put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Filme() const { return root_ + "\\Filme\\"; }

  fs::path host_;
  std::string root_;  // program path of host_, no trailing backslash
};

TEST_F(FileTree, UpperCasedPathFindsTheRealFolders) {
  std::string upper = NormalizeSearchPath(Filme() + kUeberfall);
  // The last 16 characters are "\FILME\" with 7 and the folder name with its backslash, 9.
  ASSERT_EQ(upper.substr(upper.size() - 16), "\\FILME\\\xDC" "BERFALL\\");
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListFolder(upper + "*.XML", entries));
  // Names are sorted by byte, so the capital V comes before the small m.
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"VIEW.XML", "movie.xml"}));
  plat::DirEntry entry;
  ASSERT_TRUE(plat::FindEntry(upper + "MOVIE.XML", entry));
  EXPECT_EQ(entry.name, "movie.xml");
  // The length of "<movie/>", which shows that the entry describes the real file.
  EXPECT_EQ(entry.size, 8u);
  // The host path carries the letter case found on disk, not the one asked for.
  EXPECT_EQ(plat::HostPathUtf8(upper + "MOVIE.XML"), (host_ / "Filme/Überfall/movie.xml").string());
  // The same tree again with other letter case, and a name outside Windows-1252.
  EXPECT_TRUE(plat::FindEntry(root_ + "\\fILME\\" + kJapan + "\\FILM.XML", entry));
  EXPECT_EQ(entry.name, "film.xml");
}

TEST_F(FileTree, EveryNameRoundTripsThroughListingAndLookUp) {
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListFolder(Filme() + "*", entries));
  // The order is that of the program names' bytes: capitals before small letters, then \xDC, then
  // \xE6. "Was?" therefore sorts under W in its replaced form.
  EXPECT_EQ(Names(entries),
            (std::vector<std::string>{".", "..", ".versteckt", "Mixed", kWasQuestion, "dangling",
                                      "loop", "mixed", "pipe", kUeberfall, kJapan}));
  // Each listed name is put back into a path and must find the same entry, so a caller may pass
  // names on without converting them. The dots are left out because they name no entry of their
  // own.
  for (const auto& e : entries) {
    if (e.name == "." || e.name == "..") continue;
    plat::DirEntry found;
    ASSERT_TRUE(plat::FindEntry(Filme() + e.name, found)) << e.name;
    EXPECT_EQ(found.name, e.name);
    EXPECT_EQ(found.attributes, e.attributes) << e.name;
    if (e.attributes & plat::AttrDirectory) {
      std::vector<plat::DirEntry> inner;
      EXPECT_TRUE(plat::ListFolder(Filme() + e.name + "\\*.*", inner)) << e.name;
      // The two entries every folder below a drive's root has are "." and "..". Empty folders pass
      // as well, and so does the link.
      EXPECT_GE(inner.size(), 2u) << e.name;
    }
  }
  plat::DirEntry entry;
  // The path uses the replaced character because a plain "?" is a wildcard in Windows patterns; on
  // the host the folder is really called "Was?".
  EXPECT_TRUE(plat::FindEntry(Filme() + kWasQuestion + "\\x.xml", entry));
}

TEST_F(FileTree, AttributesFollowWindowsMeaning) {
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListFolder(Filme() + "*", entries));
  // ADD_FAILURE is used because an ASSERT returns without a value, which a lambda with a result
  // cannot do. The 0u must have the same type as attributes, or the return type cannot be deduced.
  auto attributesOf = [&](const std::string& name) {
    for (const auto& e : entries)
      if (e.name == name) return e.attributes;
    ADD_FAILURE() << name;
    return 0u;
  };
  EXPECT_EQ(attributesOf("."), plat::AttrDirectory);
  EXPECT_EQ(attributesOf(".."), plat::AttrDirectory);
  EXPECT_EQ(attributesOf(".versteckt"), plat::AttrDirectory | plat::AttrHidden);
  // Links take the attributes of what they lead to, so "loop" counts as a folder. "dangling" leads
  // nowhere and gets no attribute at all, while a FIFO is marked as a system file.
  EXPECT_EQ(attributesOf("pipe"), plat::AttrSystem);
  EXPECT_EQ(attributesOf("loop"), plat::AttrDirectory);
  EXPECT_EQ(attributesOf("dangling"), 0u);
  EXPECT_EQ(attributesOf(kUeberfall), plat::AttrDirectory);

  std::string reason;
  EXPECT_EQ(plat::OpenFile(Filme() + "dangling", plat::OpenMode::Read, &reason), nullptr);
  // A FIFO is never opened: neither read (which would block) nor overwritten.
  EXPECT_EQ(plat::OpenFile(Filme() + "pipe", plat::OpenMode::Read, &reason), nullptr);
  // The capitals show that Create looks for an existing name in any letter case first; otherwise
  // it would make a new file PIPE beside the FIFO.
  EXPECT_EQ(plat::OpenFile(Filme() + "PIPE", plat::OpenMode::Create, &reason), nullptr);
  EXPECT_FALSE(reason.empty());
}

TEST_F(FileTree, OnlyADrivesRootListsNoDots) {
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListFolder("C:\\*", entries));
  ASSERT_FALSE(entries.empty());
  EXPECT_NE(entries[0].name, ".");
  for (const auto& e : entries) EXPECT_TRUE(e.name != "." && e.name != "..");

  setenv("VORLASQL_DRIVES", ("m=" + host_.string() + "/;N=/nonexistent").c_str(), 1);
  ASSERT_TRUE(plat::ListFolder("M:\\*.*", entries));
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"Filme"}));
  ASSERT_TRUE(plat::ListFolder("m:\\FILME\\*", entries));
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, ".");
  EXPECT_EQ(entries[1].name, "..");
  // Drive A is bit 0, so C is bit 2 and M bit 12: 4 + 4096 = 4100. C: is there without being named
  // in the variable, and N: is missing because its folder does not exist.
  EXPECT_EQ(plat::LogicalDriveMask(), (1u << ('C' - 'A')) | (1u << ('M' - 'A')));
  EXPECT_EQ(plat::DriveType('N'), 1);  // no root folder
  EXPECT_FALSE(plat::ListFolder("Q:\\*", entries));
  // A drive that is not mapped has no host path, which is reported as an empty string.
  EXPECT_EQ(plat::HostPathUtf8("Q:\\x"), "");
}

TEST_F(FileTree, ExactNameWinsElseFirstInByteOrder) {
  plat::DirEntry entry;
  struct Case {
    std::string path, expected;
  } cases[] = {
      {"mixed\\lower", "lower"},
      {"Mixed\\upper", "upper"},
      {"MIXED\\upper", "upper"},  // "Mixed" comes before "mixed" in byte order
      {"mIxEd\\UPPER", "upper"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(plat::FindEntry(Filme() + c.path, entry)) << c.path;
    EXPECT_EQ(entry.name, c.expected);
  }
  // Each component is settled before the next one is looked up: "MIXED" becomes "Mixed", and the
  // search does not go back to try "mixed", where "lower" would be.
  EXPECT_FALSE(plat::FindEntry(Filme() + "MIXED\\lower", entry));
}

TEST_F(FileTree, SeparatorsDotsAndEmptyComponents) {
  const std::string movie = kUeberfall + "\\movie.xml";
  // Every spelling must lead to the same movie.xml. In the last one substr(3) cuts the "C:\" off
  // root_, so the rest can follow the ".." components.
  const std::string paths[] = {
      Filme() + movie,
      Filme() + "\\\\" + kUeberfall + "\\\\movie.xml",
      Filme() + "." + "\\" + movie,
      Filme() + kUeberfall + "\\..\\" + movie,
      root_ + "/Filme/" + kUeberfall + "/movie.xml",       // "/" separates, as on Windows
      root_ + "\\Filme\\loop\\loop\\" + movie,
      "C:\\..\\..\\" + root_.substr(3) + "\\Filme\\" + movie,  // ".." stops at the root
  };
  for (const auto& p : paths) {
    plat::DirEntry entry;
    EXPECT_TRUE(plat::FindEntry(p, entry)) << p;
    EXPECT_EQ(entry.name, "movie.xml") << p;
  }
}

TEST_F(FileTree, SymlinkLoopIsTheSameFolder) {
  plat::FolderId a, b, c;
  // The same folder is asked for with a closing backslash, through the link without one, and
  // through the link twice in capitals.
  ASSERT_TRUE(plat::GetFolderId(Filme(), a));
  ASSERT_TRUE(plat::GetFolderId(Filme() + "loop", b));
  ASSERT_TRUE(plat::GetFolderId(root_ + "\\FILME\\LOOP\\LOOP\\", c));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  plat::FolderId other;
  ASSERT_TRUE(plat::GetFolderId(Filme() + kUeberfall, other));
  // Guards against an identity that is the same for every folder, with which the two comparisons
  // above would pass too.
  EXPECT_FALSE(a == other);
  // Only folders have an identity; a name that exists but is something else is refused.
  EXPECT_FALSE(plat::GetFolderId(Filme() + "pipe", other));
}

// The walk takes folder identities from the listing and enters listed names without
// a look-up: both must agree with the slow paths.
TEST_F(FileTree, ListingGivesFolderIdentitiesAndResolvesItsNames) {
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListFolder(Filme() + "*", entries));
  for (const auto& e : entries) {
    if (e.name == "." || e.name == "..") continue;
    plat::FolderId id;
    if (e.attributes & plat::AttrDirectory) {
      ASSERT_TRUE(plat::GetFolderId(Filme() + e.name, id)) << e.name;
      // For "loop" this is the identity of Filme itself, since both ways follow the link.
      EXPECT_EQ(e.folder, id) << e.name;
    } else {
      // An entry that is no folder carries the default identity, so a caller can tell that there
      // is none.
      EXPECT_EQ(e.folder, plat::FolderId{}) << e.name;
    }
  }
  // Filme has just been listed, so these names cover one it gave exactly, one it gave in another
  // letter case and one in UTF-8 bytes. "MIXED" must still settle on "Mixed", which holds "upper".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"mixed", "lower"}, {"Mixed", "upper"}, {"MIXED", "upper"}, {kJapan, "film.xml"}};
  for (const auto& [folder, only] : cases) {
    ASSERT_TRUE(plat::ListFolder(Filme() + folder + "\\*", entries)) << folder;
    EXPECT_EQ(Names(entries), (std::vector<std::string>{".", "..", only})) << folder;
  }
}

// A walk's listing: every folder, links to folders included, and of the rest only the
// names it asks for, whatever their kind; each kept entry as the full listing gives it.
TEST_F(FileTree, ListingForAWalkKeepsFoldersAndTheNamesAskedFor) {
  // One file and one link on either side of the filter: the .jpg names must go and the .XML and
  // .xml names must stay.
  Put(host_ / "Filme" / "poster.jpg", "jpg");
  Put(host_ / "Filme" / "film.XML", "<movie/>");
  fs::create_symlink(host_ / "Filme" / "poster.jpg", host_ / "Filme" / "verweis.jpg");
  fs::create_symlink(host_ / "Filme" / "film.XML", host_ / "Filme" / "verweis.xml");
  // "dangling" is asked for by its whole name to show that a link leading nowhere is kept when the
  // filter wants it. The size check comes first so that substr never starts before the name.
  auto xmlOrDangling = [](std::string_view name) {
    return name == "dangling" || (name.size() > 4 && name.substr(name.size() - 4) == ".xml") ||
           (name.size() > 4 && name.substr(name.size() - 4) == ".XML");
  };
  std::vector<plat::DirEntry> all, kept;
  ASSERT_TRUE(plat::ListFolder(Filme() + "*", all));
  // The unary plus turns the lambda into a plain function pointer, which works only as long as it
  // captures nothing.
  ASSERT_TRUE(plat::ListFolder(Filme(), +xmlOrDangling, kept));
  EXPECT_EQ(Names(kept), (std::vector<std::string>{".", "..", ".versteckt", "Mixed", kWasQuestion,
                                                   "dangling", "film.XML", "loop", "mixed",
                                                   "verweis.xml", kUeberfall, kJapan}));
  // The kept entries are looked up by name in the full listing, because positions differ once
  // "pipe" and the .jpg names are left out.
  for (const plat::DirEntry& k : kept) {
    auto same = std::find_if(all.begin(), all.end(), [&](const plat::DirEntry& a) { return a.name == k.name; });
    ASSERT_NE(same, all.end()) << k.name;
    EXPECT_EQ(k.attributes, same->attributes) << k.name;
    EXPECT_EQ(k.folder, same->folder) << k.name;
    EXPECT_EQ(k.size, same->size) << k.name;
    EXPECT_EQ(k.writeTimeNs, same->writeTimeNs) << k.name;
  }
  EXPECT_FALSE(plat::ListFolder(Filme() + "fehlt\\", +xmlOrDangling, kept));
}

// A folder whose names are known is described name by name exactly as its walk listing
// gives it; whatever cannot be asked for exactly is left to the listing.
TEST_F(FileTree, KnownNamesAreDescribedAsTheWalkListingGivesThem) {
  const fs::path reihe = host_ / "Filme" / "Reihe";
  fs::create_directories(reihe / "Teil 1");
  Put(reihe / "Teil 1" / "movie.xml", "<movie/>");
  Put(reihe / "Übersicht.xml", "<movie>x</movie>");
  Put(reihe / "cover.jpg", "jpg");
  fs::create_directory_symlink(reihe / "Teil 1", reihe / "Verweis");
  auto xml = [](std::string_view name) { return name.size() > 4 && name.substr(name.size() - 4) == ".xml"; };
  const std::string folder = Filme() + "Reihe\\";
  std::vector<plat::DirEntry> listed, described;
  bool onlyFiles = false;
  ASSERT_TRUE(plat::ListFolder(folder, +xml, listed, nullptr, &onlyFiles));
  // The filter dropped only cover.jpg, a plain file, so the kept names include every folder there
  // is.
  EXPECT_TRUE(onlyFiles);
  // The views point into the strings of listed, so listed must stay unchanged while names is in
  // use. The listing at the end of the test refills it, after the last use.
  std::vector<std::string_view> names;
  for (const plat::DirEntry& e : listed)
    if (e.name != "." && e.name != "..") names.push_back(e.name);
  // "Teil 1", "Verweis" and "\xDCbersicht.xml", in this byte order, which DescribeListed requires.
  ASSERT_EQ(names.size(), 3u);
  ASSERT_TRUE(plat::DescribeListed(folder, names, +xml, described));
  // The dots were not among the names asked for, so DescribeListed adds them itself, in front as a
  // listing does.
  ASSERT_EQ(Names(described), Names(listed));
  for (size_t i = 0; i < listed.size(); ++i) {
    const plat::DirEntry &l = listed[i], &d = described[i];
    EXPECT_EQ(d.attributes, l.attributes) << l.name;
    EXPECT_EQ(d.lastWriteTime, l.lastWriteTime) << l.name;
    EXPECT_EQ(d.size, l.size) << l.name;
    EXPECT_EQ(d.folder, l.folder) << l.name;
    EXPECT_EQ(d.writeTimeNs, l.writeTimeNs) << l.name;
    EXPECT_EQ(d.changeTimeNs, l.changeTimeNs) << l.name;
    EXPECT_EQ(d.fileId, l.fileId) << l.name;
  }

  // Each row breaks one condition, and the whole call is refused, not just the name at fault. The
  // bytes of kJapan are valid UTF-8 but also six Windows-1252 characters, so they could mean two
  // different host names.
  const struct {
    const char* what;
    std::string folder;
    std::vector<std::string_view> names;
  } refused[] = {
      {"a name gone", folder, {"Teil 1", "Teil 2"}},
      {"a name twice", folder, {"Teil 1", "Teil 1"}},
      {"out of order", folder, {"Verweis", "Teil 1"}},
      {"a dot", folder, {"..", "Teil 1"}},
      {"more than one host reading", Filme(), {kJapan}},
      {"a folder gone", Filme() + "Fehlt\\", {"Teil 1"}},
  };
  for (const auto& c : refused) EXPECT_FALSE(plat::DescribeListed(c.folder, c.names, +xml, described)) << c.what;

  // A link left out may lead to a folder one day: the kept names are not all there is.
  fs::create_symlink(reihe / "cover.jpg", reihe / "cover-verweis.jpg");
  ASSERT_TRUE(plat::ListFolder(folder, +xml, listed, nullptr, &onlyFiles));
  EXPECT_FALSE(onlyFiles);
}

// Entries as alike as one listing's and another's of the same folder.
void ExpectSameEntries(const std::vector<plat::DirEntry>& got, const std::vector<plat::DirEntry>& want) {
  // Stops before the loop when the names differ, since the loop reads both vectors by the same
  // index. The ASSERT returns only from this helper; the calling test goes on.
  ASSERT_EQ(Names(got), Names(want));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].attributes, want[i].attributes) << got[i].name;
    EXPECT_EQ(got[i].writeTimeNs, want[i].writeTimeNs) << got[i].name;
    EXPECT_EQ(got[i].changeTimeNs, want[i].changeTimeNs) << got[i].name;
    EXPECT_EQ(got[i].size, want[i].size) << got[i].name;
    EXPECT_EQ(got[i].folder, want[i].folder) << got[i].name;
    EXPECT_EQ(got[i].fileId, want[i].fileId) << got[i].name;
  }
}

// The listing of a folder describes a subfolder whose names the caller knows as
// DescribeListed does, through the folder it has open; names it cannot ask for exactly
// leave that subfolder to the caller and the listing itself as it was.
TEST_F(FileTree, AListingDescribesKnownSubfoldersAsDescribeListedDoes) {
  const fs::path reihe = host_ / "Filme" / "Reihe";
  fs::create_directories(reihe / "Teil 1");
  Put(reihe / "Teil 1" / "movie.xml", "<movie/>");
  Put(reihe / "Übersicht.xml", "<movie>x</movie>");
  auto xml = [](std::string_view name) { return name.size() > 4 && name.substr(name.size() - 4) == ".xml"; };
  // The views point to string literals, which live until the program ends, so they may be copied
  // freely into the cases.
  const std::vector<std::string_view> known = {"Teil 1", "\xDC" "bersicht.xml"};
  std::vector<plat::DirEntry> expected, plain;
  ASSERT_TRUE(plat::DescribeListed(Filme() + "Reihe\\", known, +xml, expected));
  // The callback hands over its entries without the two dots, so they are taken off here to
  // compare like with like.
  expected.erase(expected.begin(), expected.begin() + 2);  // "." and ".."
  ASSERT_TRUE(plat::ListFolder(Filme(), +xml, plain));

  const struct {
    const char* what;
    std::vector<std::string_view> names;
    bool described;
  } cases[] = {
      {"the names as they are", known, true},
      {"a name gone", {"Teil 1", "Teil 2"}, false},
      {"out of order", {known[1], known[0]}, false},
      {"a dot", {"..", "Teil 1"}, false},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::vector<plat::DirEntry>> described;
    plat::ReadAlong along;
    // No file of Filme is to be read along; this test is about the descriptions only.
    along.want = [](const plat::DirEntry&) { return false; };
    // Returning false means that the caller knows no names for this folder. Only "Reihe" gets an
    // answer, so the other folders must not turn up in the map.
    along.names = [&](const plat::DirEntry& folder, std::vector<std::string_view>& names) {
      if (folder.name != "Reihe") return false;
      names = c.names;
      return true;
    };
    along.described = [&](const plat::DirEntry& folder, std::vector<plat::DirEntry>&& entries) {
      described[folder.name] = std::move(entries);
    };
    std::vector<plat::DirEntry> listed;
    ASSERT_TRUE(plat::ListFolder(Filme(), +xml, listed, &along)) << c.what;
    // Whether the subfolder could be described or not, the listing of the parent must come out the
    // same as one without a ReadAlong.
    EXPECT_EQ(Names(listed), Names(plain)) << c.what;
    // A refused subfolder is not reported with an empty list; the callback is simply not called
    // for it.
    ASSERT_EQ(described.size(), c.described ? 1u : 0u) << c.what;
    if (!c.described) continue;
    ExpectSameEntries(described["Reihe"], expected);
  }
}

// A subfolder that holds no folder is listed through its parent's listing, its files
// read along, as its own listing gives it; one that holds a folder is left to the caller.
TEST_F(FileTree, AListingListsSubfoldersWithoutFoldersThroughItself) {
  const fs::path reihe = host_ / "Filme" / "Reihe";
  fs::create_directories(reihe / "Teil 1");
  Put(reihe / "Teil 1" / "movie.xml", "<movie/>");
  Put(reihe / "Teil 1" / "cover.jpg", "jpg");
  struct stat leaf;
  ASSERT_EQ(stat((reihe / "Teil 1").c_str(), &leaf), 0);
  // Where subfolders are counted, a folder without any has 2 links: its name in the parent and its
  // own ".". Each subfolder adds one by its "..". The listing can recognise a leaf by this number
  // only where the file system keeps it.
  if (leaf.st_nlink != 2) GTEST_SKIP() << "this file system does not count subfolders in links";
  auto xml = [](std::string_view name) { return name.size() > 4 && name.substr(name.size() - 4) == ".xml"; };
  std::vector<plat::DirEntry> own;
  ASSERT_TRUE(plat::ListFolder(Filme() + "Reihe\\Teil 1\\", +xml, own));
  own.erase(own.begin(), own.begin() + 2);  // "." and ".."

  // Opened before they are asked for or not, the entries and reads are the same.
  for (const bool opensFirst : {false, true})
  for (const std::string& folder : {Filme(), Filme() + "Reihe\\"}) {
    SCOPED_TRACE(opensFirst ? "opened first" : "asked for by name");
    std::vector<plat::DirEntry> plain;
    ASSERT_TRUE(plat::ListFolder(folder, +xml, plain));
    std::map<std::string, std::vector<plat::DirEntry>> listed;
    std::vector<std::string> read;
    // Two levels are at work: along belongs to the folder being listed and reads none of its
    // files, sub belongs to the subfolders and reads theirs.
    plat::ReadAlong sub;
    sub.limit = 100;
    sub.want = [](const plat::DirEntry&) { return true; };
    sub.took = [&](const plat::DirEntry& e, std::string_view bytes, bool) { read.push_back(e.name + "=" + std::string(bytes)); };
    sub.opensFirst = opensFirst;
    plat::ReadAlong along;
    along.opensFirst = opensFirst;
    along.want = [](const plat::DirEntry&) { return false; };
    // Hands out a pointer to the local sub, which therefore has to live until ListFolder has
    // returned.
    along.below = [&](const plat::DirEntry&) { return &sub; };
    along.listed = [&](const plat::DirEntry& f, std::vector<plat::DirEntry>&& entries, bool onlyFiles) {
      // A listing is handed over only for a subfolder without folders, so nothing left out by the
      // filter can be one.
      EXPECT_TRUE(onlyFiles) << f.name;
      listed[f.name] = std::move(entries);
    };
    std::vector<plat::DirEntry> entries;
    ASSERT_TRUE(plat::ListFolder(folder, +xml, entries, &along)) << folder;
    ExpectSameEntries(entries, plain);
    // Holds for both folders: seen from Filme, "Reihe" contains "Teil 1" and is left to the
    // caller; in its own listing it is not a subfolder.
    EXPECT_EQ(listed.count("Reihe"), 0u) << "it holds a folder";
    // Filme has other subfolders without folders, whose files are read too, so the exact checks
    // below fit only the listing of "Reihe".
    if (folder == Filme()) continue;
    ASSERT_EQ(listed.count("Teil 1"), 1u);
    ExpectSameEntries(listed["Teil 1"], own);
    // sub wants every file it is offered, yet cover.jpg is missing: the name filter comes before
    // the question whether to read.
    EXPECT_EQ(read, std::vector<std::string>{"movie.xml=<movie/>"});
  }
}

TEST_F(FileTree, LastWriteTimeIsFileTimeInUtc) {
  // The first value is the access time, the second the write time. Its 5000 ns are the 50 units of
  // 100 ns added below, so parts of a second must survive the conversion.
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 5000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (host_ / "Filme/Überfall/movie.xml").c_str(), times, 0), 0);
  plat::DirEntry entry;
  ASSERT_TRUE(plat::FindEntry(Filme() + kUeberfall + "\\movie.xml", entry));
  // 2001-09-09 01:46:40 UTC: 11644473600 s from 1601 to 1970, plus 10^9 s, in 100 ns.
  EXPECT_EQ(entry.lastWriteTime, (11644473600LL + 1000000000LL) * 10000000LL + 50);
}

// Beyond the shared file cases: a file in a folder without a Windows-1252 name, the
// system's reason and a folder refused as a file.
TEST_F(FileTree, FilesInAFolderWithoutAWindows1252Name) {
  const std::string path = Filme() + kJapan + "\\Notiz.txt";
  std::string reason;
  plat::File* f = plat::OpenFile(path, plat::OpenMode::Create, &reason);
  ASSERT_NE(f, nullptr) << reason;
  ASSERT_TRUE(plat::WriteFile(f, "abc", 3));
  // The file is closed before its size is checked on the host, so the three bytes have been handed
  // over by then.
  ASSERT_TRUE(plat::CloseFile(f));
  EXPECT_EQ(fs::file_size(host_ / "Filme/日本/Notiz.txt"), 3u);
  // Deleting looks the name up in any letter case as well; the check on the host shows that the
  // real file is gone.
  EXPECT_TRUE(plat::DeleteFile(Filme() + kJapan + "\\NOTIZ.TXT"));
  EXPECT_FALSE(fs::exists(host_ / "Filme/日本/Notiz.txt"));
  EXPECT_EQ(plat::OpenFile(path, plat::OpenMode::Read, &reason), nullptr);
  // This is the system's own text for ENOENT, passed on unchanged.
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_EQ(plat::OpenFile(Filme() + kJapan, plat::OpenMode::Read, &reason), nullptr);
}

TEST_F(FileTree, RenamedFolderIsFoundAgain) {
  plat::DirEntry entry;
  // This first look-up makes the host folder "Mixed" known, so the rename below turns what was
  // remembered into a path that no longer exists.
  ASSERT_TRUE(plat::FindEntry(Filme() + "MIXED\\UPPER", entry));
  // The cached host folder goes away and comes back with other letter case.
  fs::rename(host_ / "Filme/Mixed", host_ / "Filme/MixeD");
  EXPECT_TRUE(plat::FindEntry(Filme() + "MIXED\\UPPER", entry));
  std::vector<plat::DirEntry> entries;
  // No folder is called exactly "Mixed" any more, so the first match in byte order counts: "MixeD"
  // comes before "mixed".
  EXPECT_TRUE(plat::ListFolder(Filme() + "Mixed\\*.*", entries));
}

TEST(HostPaths, ShownInDriveFormLongestDriveWins) {
  // N: lies inside the folder of M:, so /mnt/movies/Action/Heat fits both and must take the longer
  // one, N:\Heat.
  setenv("VORLASQL_DRIVES", "M=/mnt/movies;n=/mnt/movies/Action;X=relative", 1);
  struct Case {
    std::string host, program;
  } cases[] = {
      {"/", "C:\\"},
      {"/mnt/filme", "C:\\mnt\\filme"},
      {"/mnt//filme/./neu/../alt/", "C:\\mnt\\filme\\alt\\"},
      {"/mnt/movies", "M:\\"},
      {"/mnt/movies/Drama", "M:\\Drama"},
      {"/mnt/movies/Action/Heat", "N:\\Heat"},
      {"/mnt/movies2", "C:\\mnt\\movies2"},
      {"/home/anna/Überfall", "C:\\home\\anna\\\xDC" "berfall"},
      {"/home/a?b", "C:\\home\\a\xEF\x80\xBF" "b"},
      {"filme", ""},
      {"", ""},
  };
  // The conversion works on the text alone, so none of these folders has to exist. "/mnt/movies2"
  // shows that a drive's folder must match whole components, and a relative path gives an empty
  // string.
  for (const auto& c : cases) EXPECT_EQ(plat::ProgramPathFromHost(c.host), c.program) << c.host;
  EXPECT_EQ(plat::HostPathUtf8("M:\\Drama\\film.xml"), "/mnt/movies/Drama/film.xml");
  EXPECT_EQ(plat::HostPathUtf8("X:\\"), "");  // not an absolute folder: no drive
  // This test has no fixture, so it has to clear the drive map itself.
  unsetenv("VORLASQL_DRIVES");
}

}  // namespace
