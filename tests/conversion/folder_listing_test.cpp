// The walk's listing of one folder over the open-folder calls, on a real tree: what it
// keeps, what it reads along and the subfolders it takes through their parent, each as
// the plain listing gives them.
#ifndef _WIN32  // the tree holds what Windows cannot (links, a FIFO, UTF-8 narrow names)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "conversion/folder_listing.h"
#include "platform/platform.h"
#include "tests/platform/file_tree.h"

namespace {

using namespace file_tree;

// A walk's listing: every folder, links to folders included, and of the rest only the
// names it asks for, whatever their kind; each kept entry as the full listing gives it.
TEST_F(FileTree, ListingForAWalkKeepsFoldersAndTheNamesAskedFor) {
  Put(host_ / "Filme" / "poster.jpg", "jpg");
  Put(host_ / "Filme" / "film.XML", "<movie/>");
  fs::create_symlink(host_ / "Filme" / "poster.jpg", host_ / "Filme" / "verweis.jpg");
  fs::create_symlink(host_ / "Filme" / "film.XML", host_ / "Filme" / "verweis.xml");
  auto xmlOrDangling = [](std::string_view name) {
    return name == "dangling" || (name.size() > 4 && name.substr(name.size() - 4) == ".xml") ||
           (name.size() > 4 && name.substr(name.size() - 4) == ".XML");
  };
  std::vector<plat::DirEntry> all, kept;
  bool onlyFiles = false;
  ASSERT_TRUE(plat::ListFolder(Filme() + "*", all));
  ASSERT_TRUE(ListWalkFolder(Filme(), +xmlOrDangling, kept, nullptr, onlyFiles));
  EXPECT_EQ(Names(kept), (std::vector<std::string>{".versteckt", "Mixed", kWasQuestion,
                                                   "dangling", "film.XML", "loop", "mixed",
                                                   "verweis.xml", kUeberfall, kJapan}));
  for (const plat::DirEntry& k : kept) {
    auto same = std::find_if(all.begin(), all.end(), [&](const plat::DirEntry& a) { return a.name == k.name; });
    ASSERT_NE(same, all.end()) << k.name;
    EXPECT_EQ(k.attributes, same->attributes) << k.name;
    EXPECT_EQ(k.folder, same->folder) << k.name;
    EXPECT_EQ(k.size, same->size) << k.name;
    EXPECT_EQ(k.writeTimeNs, same->writeTimeNs) << k.name;
  }
  EXPECT_FALSE(ListWalkFolder(Filme() + "fehlt\\", +xmlOrDangling, kept, nullptr, onlyFiles));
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
  ASSERT_TRUE(ListWalkFolder(folder, +xml, listed, nullptr, onlyFiles));
  EXPECT_TRUE(onlyFiles);
  std::vector<std::string_view> names;
  for (const plat::DirEntry& e : listed) names.push_back(e.name);
  ASSERT_EQ(names.size(), 3u);
  ASSERT_TRUE(DescribeListed(folder, names, +xml, described));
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
  for (const auto& c : refused) EXPECT_FALSE(DescribeListed(c.folder, c.names, +xml, described)) << c.what;

  // A link left out may lead to a folder one day: the kept names are not all there is.
  fs::create_symlink(reihe / "cover.jpg", reihe / "cover-verweis.jpg");
  ASSERT_TRUE(ListWalkFolder(folder, +xml, listed, nullptr, onlyFiles));
  EXPECT_FALSE(onlyFiles);
}

// Entries as alike as one listing's and another's of the same folder.
void ExpectSameEntries(const std::vector<plat::DirEntry>& got, const std::vector<plat::DirEntry>& want) {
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
  const std::vector<std::string_view> known = {"Teil 1", "\xDC" "bersicht.xml"};
  std::vector<plat::DirEntry> expected, plain;
  bool onlyFiles = false;
  ASSERT_TRUE(DescribeListed(Filme() + "Reihe\\", known, +xml, expected));
  ASSERT_TRUE(ListWalkFolder(Filme(), +xml, plain, nullptr, onlyFiles));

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
    ReadAlong along;
    along.want = [](const plat::DirEntry&) { return false; };
    along.names = [&](const plat::DirEntry& folder, std::vector<std::string_view>& names) {
      if (folder.name != "Reihe") return false;
      names = c.names;
      return true;
    };
    along.described = [&](const plat::DirEntry& folder, std::vector<plat::DirEntry>&& entries) {
      described[folder.name] = std::move(entries);
    };
    std::vector<plat::DirEntry> listed;
    ASSERT_TRUE(ListWalkFolder(Filme(), +xml, listed, &along, onlyFiles)) << c.what;
    EXPECT_EQ(Names(listed), Names(plain)) << c.what;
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
  if (leaf.st_nlink != 2) GTEST_SKIP() << "this file system does not count subfolders in links";
  auto xml = [](std::string_view name) { return name.size() > 4 && name.substr(name.size() - 4) == ".xml"; };
  std::vector<plat::DirEntry> own;
  bool onlyFiles = false;
  ASSERT_TRUE(ListWalkFolder(Filme() + "Reihe\\Teil 1\\", +xml, own, nullptr, onlyFiles));

  // Opened before they are asked for or not, the entries and reads are the same.
  for (const bool opensFirst : {false, true})
  for (const std::string& folder : {Filme(), Filme() + "Reihe\\"}) {
    SCOPED_TRACE(opensFirst ? "opened first" : "asked for by name");
    std::vector<plat::DirEntry> plain;
    ASSERT_TRUE(ListWalkFolder(folder, +xml, plain, nullptr, onlyFiles));
    std::map<std::string, std::vector<plat::DirEntry>> listed;
    std::vector<std::string> read;
    ReadAlong sub;
    sub.limit = 100;
    sub.want = [](const plat::DirEntry&) { return true; };
    sub.took = [&](const plat::DirEntry& e, std::string_view bytes, bool) { read.push_back(e.name + "=" + std::string(bytes)); };
    sub.opensFirst = opensFirst;
    ReadAlong along;
    along.opensFirst = opensFirst;
    along.want = [](const plat::DirEntry&) { return false; };
    along.below = [&](const plat::DirEntry&) { return &sub; };
    along.listed = [&](const plat::DirEntry& f, std::vector<plat::DirEntry>&& entries, bool onlyFiles) {
      EXPECT_TRUE(onlyFiles) << f.name;
      listed[f.name] = std::move(entries);
    };
    std::vector<plat::DirEntry> entries;
    ASSERT_TRUE(ListWalkFolder(folder, +xml, entries, &along, onlyFiles)) << folder;
    ExpectSameEntries(entries, plain);
    EXPECT_EQ(listed.count("Reihe"), 0u) << "it holds a folder";
    if (folder == Filme()) continue;
    ASSERT_EQ(listed.count("Teil 1"), 1u);
    ExpectSameEntries(listed["Teil 1"], own);
    EXPECT_EQ(read, std::vector<std::string>{"movie.xml=<movie/>"});
  }
}

}  // namespace
#endif
