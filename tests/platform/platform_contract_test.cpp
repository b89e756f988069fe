// What every backend promises in platform/platform.h, on a real folder tree: listing
// order and wildcards, look-ups, names with and without a Windows-1252 form, folder
// identity, files, drives and collation. Built into the POSIX platform tests and the
// Win32 backend tests alike; what only one system does stays in its own tests.
#include "platform/platform.h"  // before <windows.h>, whose DeleteFile macro renames calls

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/host_folder.h"

#ifdef DeleteFile
#undef DeleteFile
#endif

namespace {

namespace fs = std::filesystem;

// Reads from the file's current position in pieces of up to 16 bytes, so longer content takes
// several rounds. A failed read ends the loop just as the end of file does; a caller sees the
// difference only by comparing the text. The handle stays open and remains the caller's to close.
std::string ReadAll(plat::File* f) {
  std::string text;
  char buf[16];
  size_t got = 0;
  while (plat::ReadFile(f, buf, sizeof buf, got) && got > 0) text.append(buf, got);
  return text;
}

// Every case runs in a fresh folder of its own.
class PlatformContract : public HostFolderTest {};

// The dots need a place of their own: by bytes alone "!first" (0x21) would come before "." (0x2E).
// The rest follows the bytes of the program form: "A" 0x41, "Z" 0x5A, "_" 0x5F, "b" 0x62 and last
// the single byte 0xC4. Folders are mixed in with files.
TEST_F(PlatformContract, ListingIsInByteOrderWithTheDotsFirst) {
  for (const char8_t* name : {u8"b.xml", u8"A.XML", u8"!first", u8"_under", u8"\u00C4rger.xml"}) Put(name);
  fs::create_directory(host_ / "Zeta");
  EXPECT_EQ(Names("*"), (std::vector<std::string>{".", "..", "!first", "A.XML", "Zeta", "_under",
                                                   "b.xml", "\xC4rger.xml"}));
  EXPECT_EQ(Names("*.xml"), (std::vector<std::string>{"A.XML", "b.xml", "\xC4rger.xml"}))
      << "patterns ignore letter case";
  EXPECT_TRUE(Names("*.none").empty()) << "no match is an empty listing, not a failure";
  // Called directly, because Names() would itself record a failed expectation when ListFolder
  // returns false.
  std::vector<plat::DirEntry> entries;
  EXPECT_FALSE(plat::ListFolder(folder_ + "missing\\*", entries));
}

TEST_F(PlatformContract, WildcardsFollowWindowsRules) {
  Put(u8"movie.xml");
  Put(u8"VIEW.XML");
  // Expected names are in listing order, so "VIEW.XML" (V is 0x56) precedes "movie.xml" (m is
  // 0x6D). The dot entries appear only where the pattern matches them too: "*" and "*.*" do, "*e*"
  // does not.
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"*.XML", {"VIEW.XML", "movie.xml"}},
      {"*.*", {".", "..", "VIEW.XML", "movie.xml"}},
      {"*", {".", "..", "VIEW.XML", "movie.xml"}},
      {"M?VIE.*", {"movie.xml"}},
      {"view.xml", {"VIEW.XML"}},
      {"*.TXT", {}},
      {"*e*", {"VIEW.XML", "movie.xml"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(c.pattern), c.names) << c.pattern;
}

TEST_F(PlatformContract, LookUpGivesTheEntryAsStored) {
  Put(u8"movie.xml", std::string(1234, 'm'));
  fs::create_directory(host_ / "Folder");
  plat::DirEntry e;
  ASSERT_TRUE(plat::FindEntry(folder_ + "MOVIE.XML", e));
  EXPECT_EQ(e.name, "movie.xml") << "the name as stored on disk";
  EXPECT_EQ(e.size, 1234u);
  EXPECT_FALSE(e.attributes & plat::AttrDirectory);
  // A folder is found with or without a trailing backslash, and the stored name comes back without
  // it.
  for (const char* spelling : {"folder", "FOLDER\\"}) {
    ASSERT_TRUE(plat::FindEntry(folder_ + spelling, e)) << spelling;
    EXPECT_EQ(e.name, "Folder") << spelling;
    EXPECT_TRUE(e.attributes & plat::AttrDirectory) << spelling;
  }
  EXPECT_FALSE(plat::FindEntry(folder_ + "nothing.xml", e));
  EXPECT_FALSE(plat::FindEntry(folder_ + "*.xml", e)) << "a look-up takes no wildcards";
}

TEST_F(PlatformContract, NamesWithoutAWindows1252FormAppearAsUtf8AndStillAddressTheirFiles) {
  Put(u8"\u65E5\u672C (2001)/movie.xml", "<movie/>");
  Put(u8"\u00DCbersicht/movie.xml", "<movie/>");
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC (2001)";
  // Sorted by the program form: 0xDC precedes 0xE6, the first byte of the UTF-8 name. The literal
  // is split after "\xDC" because the hex escape would otherwise swallow the "be" that follows.
  EXPECT_EQ(Names("*"), (std::vector<std::string>{".", "..", "\xDC" "bersicht", japanese}));

  for (const std::string& folder : {japanese, std::string("\xDC" "bersicht")}) {
    const std::string path = folder_ + folder + "\\movie.xml";
    plat::File* f = plat::OpenFile(path, plat::OpenMode::Read);
    ASSERT_NE(f, nullptr) << path;
    EXPECT_EQ(ReadAll(f), "<movie/>");
    plat::CloseFile(f);
  }
  // Both forms lead back to the same kind of host path: the UTF-8 name passes through unchanged,
  // while the single byte 0xDC becomes the two bytes 0xC3 0x9C.
  EXPECT_EQ(plat::HostPathUtf8(folder_ + japanese), Utf8(host_ / fs::path(u8"\u65E5\u672C (2001)")));
  EXPECT_EQ(plat::HostPathUtf8(folder_ + "\xDC" "bersicht"), Utf8(host_ / fs::path(u8"\u00DCbersicht")));
}

TEST_F(PlatformContract, AFolderHasOneIdentityHoweverItIsSpelled) {
  fs::create_directories(host_ / "Filme" / "Drama");
  Put(u8"Filme/movie.xml");
  plat::FolderId a, b, c;
  ASSERT_TRUE(plat::GetFolderId(folder_ + "Filme", a));
  ASSERT_TRUE(plat::GetFolderId(folder_ + "FILME\\", b));
  ASSERT_TRUE(plat::GetFolderId(folder_ + "Filme\\Drama\\", c));
  // Compared before the last call, which reuses a for a folder that does not exist.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_FALSE(plat::GetFolderId(folder_ + "missing", a));
}

// The same file by any letter case: created, appended, read, emptied and deleted.
TEST_F(PlatformContract, FilesAreCreatedAppendedReadAndDeleted) {
  fs::create_directory(host_ / "Notizen");
  const std::string path = folder_ + "Notizen\\Notiz.txt";
  std::string reason;
  EXPECT_EQ(plat::OpenFile(path, plat::OpenMode::Append, &reason), nullptr) << "append needs the file";
  EXPECT_FALSE(reason.empty());
  // Emptied so that the next check cannot pass on the text left by the failed append.
  reason.clear();
  EXPECT_EQ(plat::OpenFile(path, plat::OpenMode::Read, &reason), nullptr);
  EXPECT_FALSE(reason.empty());
  // Create makes a missing file but not a missing folder above it.
  EXPECT_EQ(plat::OpenFile(folder_ + "Fehlt\\x.txt", plat::OpenMode::Create, &reason), nullptr);

  plat::File* f = plat::OpenFile(path, plat::OpenMode::Create, &reason);
  ASSERT_NE(f, nullptr) << reason;
  ASSERT_TRUE(plat::WriteFile(f, "alt\r\n", 5));
  ASSERT_TRUE(plat::CloseFile(f));
  f = plat::OpenFile(folder_ + "NOTIZEN\\NOTIZ.TXT", plat::OpenMode::Append);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(plat::WriteFile(f, "neu\r\n", 5));
  // Two writes of 5 bytes each: 10 shows that append kept the old content and that "\r\n" was
  // stored as given.
  EXPECT_EQ(plat::FileSize(f), 10);
  ASSERT_TRUE(plat::CloseFile(f));
  f = plat::OpenFile(path, plat::OpenMode::Read);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(f), "alt\r\nneu\r\n");
  // Starts at 1 so that the 0 expected below must come from the call. Reading at the end succeeds
  // with no bytes, which is what stops the loop in ReadAll.
  size_t got = 1;
  char c;
  ASSERT_TRUE(plat::ReadFile(f, &c, 1, got));
  EXPECT_EQ(got, 0u) << "end of file";
  plat::CloseFile(f);

  f = plat::OpenFile(folder_ + "Notizen\\notiz.TXT", plat::OpenMode::Create);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(plat::FileSize(f), 0) << "create empties the old file";
  plat::CloseFile(f);
  EXPECT_EQ(Names("Notizen\\*"), (std::vector<std::string>{".", "..", "Notiz.txt"}))
      << "the file keeps its name";

  EXPECT_TRUE(plat::DeleteFile(folder_ + "Notizen\\NOTIZ.TXT"));
  EXPECT_EQ(Names("Notizen\\*"), (std::vector<std::string>{".", ".."}));
  // The file went under its other spelling just above, so deleting it again has to fail.
  EXPECT_FALSE(plat::DeleteFile(path));
  EXPECT_FALSE(plat::DeleteFile(folder_ + "Notizen")) << "folders are not deleted";
}

TEST(PlatformSystem, ProgramCurrentFolderAndDrives) {
  plat::DirEntry program;
  ASSERT_TRUE(plat::FindEntry(plat::ProgramFilePath(), program)) << plat::ProgramFilePath();
  EXPECT_FALSE(program.attributes & plat::AttrDirectory);
  EXPECT_EQ(plat::CurrentFolder(), plat::ProgramPathFromHost(Utf8(fs::current_path())));

  const uint32_t drives = plat::LogicalDriveMask();
  // Bit 0 stands for A, so C is bit 2, value 4.
  EXPECT_TRUE(drives & (1u << ('C' - 'A')));
  const int type = plat::DriveType('C');
  EXPECT_TRUE(type == 3 || type == 4) << type;
  std::string label;
  EXPECT_TRUE(plat::VolumeLabel('C', label));
  int64_t total = 0, free = 0;
  ASSERT_TRUE(plat::DiskSpace('C', total, free));
  EXPECT_GT(total, 0);
  EXPECT_GE(free, 0);
  EXPECT_LE(free, total);
  // Tries the first letter from Q to Y whose bit is clear, then stops. If all nine are in use,
  // nothing is checked here.
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    if (drives & (1u << (letter - 'A'))) continue;
    EXPECT_LE(plat::DriveType(letter), 1) << letter;
    EXPECT_FALSE(plat::DiskSpace(letter, total, free)) << letter;
    break;
  }
}

TEST(PlatformSystem, ClockGivesAPlausibleLocalTime) {
  const plat::LocalTime t = plat::NowLocal();
  // Only ranges can be tested on a running clock. The lower bound still catches a year counted
  // from 1900, which would be 124 for 2024.
  EXPECT_GE(t.year, 2024);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60);
}

TEST(PlatformLocale, KeysIgnoreCaseAndOrderTheLetters) {
  EXPECT_EQ(plat::CollationKey("Abc Def"), plat::CollationKey("aBC dEF"));
  // Case must also be ignored beyond ASCII: 0xC4 and 0xE4 are the two cases of one letter.
  EXPECT_EQ(plat::CollationKey("\xC4rger"), plat::CollationKey("\xE4RGER"));
  // Byte order would put "B" (0x42) before "a" (0x61), so this order holds only through the keys.
  // Comparing neighbours is enough, since "less than" carries along the list.
  const std::vector<std::string> ordered = {"", "a", "B", "c", "Zebra"};
  for (size_t i = 1; i < ordered.size(); ++i)
    EXPECT_LT(plat::CollationKey(ordered[i - 1]), plat::CollationKey(ordered[i]))
        << ordered[i - 1] << " < " << ordered[i];
  // The thousands separator is left out because a locale may have none, and 0 is then a valid
  // answer, as in the "C" locale.
  const char separators[] = {plat::DecimalSeparator(), plat::TimeSeparator()};
  for (char c : separators) EXPECT_NE(c, 0);
}

}  // namespace
