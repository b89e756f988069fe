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
#include "tests/platform/file_tree.h"

namespace {

using namespace file_tree;

TEST_F(FileTree, UpperCasedPathFindsTheRealFolders) {
  // The normalized path is in upper case and ends in a backslash. The last 16 characters are 7 for
  // \FILME\, 8 for the folder name, whose umlaut is one Windows-1252 byte, and 1 for the final
  // backslash.
  std::string upper = NormalizeSearchPath(Filme() + kUeberfall);
  ASSERT_EQ(upper.substr(upper.size() - 16), "\\FILME\\\xDC" "BERFALL\\");
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListFolder(upper + "*.XML", entries));
  // The pattern matches without regard to case, but the result is in byte order, so "V" (0x56)
  // comes before "m" (0x6D).
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"VIEW.XML", "movie.xml"}));
  plat::DirEntry entry;
  ASSERT_TRUE(plat::FindEntry(upper + "MOVIE.XML", entry));
  EXPECT_EQ(entry.name, "movie.xml");
  EXPECT_EQ(entry.size, 8u);
  // The host path carries the names as they are on disk, not in the letter case that was asked
  // for.
  EXPECT_EQ(plat::HostPathUtf8(upper + "MOVIE.XML"), (host_ / "Filme/Überfall/movie.xml").string());
  // The same tree again with other letter case, and a name outside Windows-1252.
  EXPECT_TRUE(plat::FindEntry(root_ + "\\fILME\\" + kJapan + "\\FILM.XML", entry));
  EXPECT_EQ(entry.name, "film.xml");
}

TEST_F(FileTree, EveryNameRoundTripsThroughListingAndLookUp) {
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListFolder(Filme() + "*", entries));
  // Byte order of the program names: capitals before small letters, then the names that start with
  // 0xDC and 0xE6. The link without a target is listed too.
  EXPECT_EQ(Names(entries),
            (std::vector<std::string>{".", "..", ".versteckt", "Mixed", kWasQuestion, "dangling",
                                      "loop", "mixed", "pipe", kUeberfall, kJapan}));
  for (const auto& e : entries) {
    if (e.name == "." || e.name == "..") continue;
    plat::DirEntry found;
    ASSERT_TRUE(plat::FindEntry(Filme() + e.name, found)) << e.name;
    EXPECT_EQ(found.name, e.name);
    EXPECT_EQ(found.attributes, e.attributes) << e.name;
    // This takes in "loop", a link to a folder. An inner folder lists at least "." and "..", hence
    // the minimum of 2.
    if (e.attributes & plat::AttrDirectory) {
      std::vector<plat::DirEntry> inner;
      EXPECT_TRUE(plat::ListFolder(Filme() + e.name + "\\*.*", inner)) << e.name;
      EXPECT_GE(inner.size(), 2u) << e.name;
    }
  }
  plat::DirEntry entry;
  // On disk the folder is called "Was?". A "?" in a program path would be a wildcard, so the
  // listing shows U+F03F instead, and the look-up has to turn it back to reach the file inside.
  EXPECT_TRUE(plat::FindEntry(Filme() + kWasQuestion + "\\x.xml", entry));
}

TEST_F(FileTree, AttributesFollowWindowsMeaning) {
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListFolder(Filme() + "*", entries));
  // A name that is not listed fails the test explicitly, because the 0 returned for it is also the
  // correct value for "dangling".
  auto attributesOf = [&](const std::string& name) {
    for (const auto& e : entries)
      if (e.name == name) return e.attributes;
    ADD_FAILURE() << name;
    return 0u;
  };
  EXPECT_EQ(attributesOf("."), plat::AttrDirectory);
  EXPECT_EQ(attributesOf(".."), plat::AttrDirectory);
  EXPECT_EQ(attributesOf(".versteckt"), plat::AttrDirectory | plat::AttrHidden);
  EXPECT_EQ(attributesOf("pipe"), plat::AttrSystem);
  // Links take the attributes of their target: "loop" counts as a folder, while "dangling" has no
  // target and gets no attribute at all.
  EXPECT_EQ(attributesOf("loop"), plat::AttrDirectory);
  EXPECT_EQ(attributesOf("dangling"), 0u);
  EXPECT_EQ(attributesOf(kUeberfall), plat::AttrDirectory);

  std::string reason;
  EXPECT_EQ(plat::OpenFile(Filme() + "dangling", plat::OpenMode::Read, &reason), nullptr);
  // A FIFO is never opened: neither read (which would block) nor overwritten.
  EXPECT_EQ(plat::OpenFile(Filme() + "pipe", plat::OpenMode::Read, &reason), nullptr);
  // The upper-case name must find the existing "pipe". If Create compared names exactly, it would
  // make a new file PIPE beside it and succeed.
  EXPECT_EQ(plat::OpenFile(Filme() + "PIPE", plat::OpenMode::Create, &reason), nullptr);
  EXPECT_FALSE(reason.empty());
}

TEST_F(FileTree, OnlyADrivesRootListsNoDots) {
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListFolder("C:\\*", entries));
  ASSERT_FALSE(entries.empty());
  EXPECT_NE(entries[0].name, ".");
  for (const auto& e : entries) EXPECT_TRUE(e.name != "." && e.name != "..");

  // The variable is set after C: has been listed, so a new drive map must take effect in the
  // running process. The small letter and the trailing slash are accepted too. TearDown removes
  // the variable for the tests that follow.
  setenv("VORLASQL_DRIVES", ("m=" + host_.string() + "/;N=/nonexistent").c_str(), 1);
  ASSERT_TRUE(plat::ListFolder("M:\\*.*", entries));
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"Filme"}));
  ASSERT_TRUE(plat::ListFolder("m:\\FILME\\*", entries));
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, ".");
  EXPECT_EQ(entries[1].name, "..");
  // C: is there without being named in the variable, and N: drops out because its folder does not
  // exist. That leaves bits 2 and 12, 4 + 4096 = 4100.
  EXPECT_EQ(plat::LogicalDriveMask(), (1u << ('C' - 'A')) | (1u << ('M' - 'A')));
  EXPECT_EQ(plat::DriveType('N'), 1);  // no root folder
  EXPECT_FALSE(plat::ListFolder("Q:\\*", entries));
  EXPECT_EQ(plat::HostPathUtf8("Q:\\x"), "");
}

// Each component is resolved by itself from the left: an exact name is taken first, otherwise the
// first match in byte order. The two folders hold differently named files, so the file found tells
// which folder was entered.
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
  // "MIXED" settles on "Mixed", which holds only "upper". The look-up does not go back to try
  // "mixed", where "lower" would be found.
  EXPECT_FALSE(plat::FindEntry(Filme() + "MIXED\\lower", entry));
}

TEST_F(FileTree, SeparatorsDotsAndEmptyComponents) {
  const std::string movie = kUeberfall + "\\movie.xml";
  // All spellings name the same file: doubled separators, ".", a step down and up again, forward
  // slashes, and a link that leads back to Filme twice. In the last one substr(3) cuts off "C:\",
  // so that the surplus ".." can stand before the rest.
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
  ASSERT_TRUE(plat::GetFolderId(Filme(), a));
  ASSERT_TRUE(plat::GetFolderId(Filme() + "loop", b));
  // The identity belongs to the folder reached, not to the path text, so two turns round the link,
  // other letter case and a trailing backslash change nothing. This is what lets a walk notice a
  // circle.
  ASSERT_TRUE(plat::GetFolderId(root_ + "\\FILME\\LOOP\\LOOP\\", c));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  plat::FolderId other;
  ASSERT_TRUE(plat::GetFolderId(Filme() + kUeberfall, other));
  EXPECT_FALSE(a == other);
  // Something that exists but is no folder has no folder identity, so the call fails.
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
      EXPECT_EQ(e.folder, id) << e.name;
    } else {
      // A default FolderId marks an entry that is no folder. For "loop", the branch above expects
      // the identity of the link's target.
      EXPECT_EQ(e.folder, plat::FolderId{}) << e.name;
    }
  }
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"mixed", "lower"}, {"Mixed", "upper"}, {"MIXED", "upper"}, {kJapan, "film.xml"}};
  // Both exact names are listed before "MIXED", so a folder remembered from them must not change
  // which one the inexact name finds.
  for (const auto& [folder, only] : cases) {
    ASSERT_TRUE(plat::ListFolder(Filme() + folder + "\\*", entries)) << folder;
    EXPECT_EQ(Names(entries), (std::vector<std::string>{".", "..", only})) << folder;
  }
}

TEST_F(FileTree, LastWriteTimeIsFileTimeInUtc) {
  // The first entry is the access time, the second the modification time. Only the second has the
  // extra 5000 ns, which are 50 units of 100 ns, so mixing up the two would lose the 50 expected
  // below.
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
  ASSERT_TRUE(plat::CloseFile(f));
  // Checked on the host side after the close, when all three bytes must have reached the file.
  EXPECT_EQ(fs::file_size(host_ / "Filme/日本/Notiz.txt"), 3u);
  EXPECT_TRUE(plat::DeleteFile(Filme() + kJapan + "\\NOTIZ.TXT"));
  EXPECT_FALSE(fs::exists(host_ / "Filme/日本/Notiz.txt"));
  EXPECT_EQ(plat::OpenFile(path, plat::OpenMode::Read, &reason), nullptr);
  EXPECT_EQ(reason, "No such file or directory");
  // The folder itself exists, so this open is refused because of its kind and not because of a
  // missing name.
  EXPECT_EQ(plat::OpenFile(Filme() + kJapan, plat::OpenMode::Read, &reason), nullptr);
}

TEST_F(FileTree, RenamedFolderIsFoundAgain) {
  plat::DirEntry entry;
  // This first look-up resolves "MIXED" to "Mixed", so that the rename below makes a remembered
  // result stale. Afterwards "MixeD" still comes before "mixed" in byte order, and the same path
  // has to lead to it.
  ASSERT_TRUE(plat::FindEntry(Filme() + "MIXED\\UPPER", entry));
  // The cached host folder goes away and comes back with other letter case.
  fs::rename(host_ / "Filme/Mixed", host_ / "Filme/MixeD");
  EXPECT_TRUE(plat::FindEntry(Filme() + "MIXED\\UPPER", entry));
  std::vector<plat::DirEntry> entries;
  EXPECT_TRUE(plat::ListFolder(Filme() + "Mixed\\*.*", entries));
}

// The test creates none of these folders, so the conversion has to work on the text alone.
// "/mnt/movies/Action/Heat" lies under both M: and N:, and the longer root gives N:\Heat.
// "/mnt/movies2" only shares its first letters with M:'s root, not a whole component, and falls to
// C:. A relative or empty path has no drive form and gives an empty string.
TEST(HostPaths, ShownInDriveFormLongestDriveWins) {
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
  for (const auto& c : cases) EXPECT_EQ(plat::ProgramPathFromHost(c.host), c.program) << c.host;
  EXPECT_EQ(plat::HostPathUtf8("M:\\Drama\\film.xml"), "/mnt/movies/Drama/film.xml");
  EXPECT_EQ(plat::HostPathUtf8("X:\\"), "");  // not an absolute folder: no drive
  // This test has no fixture to tidy up after it, so the drive map is removed here, or later tests
  // in the same process would still see it.
  unsetenv("VORLASQL_DRIVES");
}

}  // namespace
