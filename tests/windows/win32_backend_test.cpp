// The Win32 backend on a real folder tree: listing order and attributes, the name rule
// for names with and without a Windows-1252 form, look-ups, folder identity, files,
// drives, collation and the one-copy lock.
// Before <windows.h>, whose DeleteFile macro would rename the declaration.
#include "platform/platform.h"

#include <windows.h>

#include "platform/win32/files_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#undef DeleteFile

namespace fs = std::filesystem;

namespace {

std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

class Win32Backend : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    host_ = fs::temp_directory_path() /
            (std::string("vorla-win32-") + info->name() + "-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(host_);
    fs::create_directories(host_);
    folder_ = plat::ProgramPathFromHost(Utf8(host_)) + "\\";
    ASSERT_GT(folder_.size(), 3u);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(host_, ec);
  }
  void Put(const std::wstring& name, const std::string& bytes = "x") {
    fs::create_directories((host_ / name).parent_path());
    std::ofstream(host_ / name, std::ios::binary) << bytes;
  }
  std::vector<std::string> Names(const std::string& pattern) {
    std::vector<plat::DirEntry> entries;
    EXPECT_TRUE(plat::ListFolder(folder_ + pattern, entries)) << pattern;
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
  }

  fs::path host_;
  std::string folder_;  // program form, with a trailing backslash
};

TEST_F(Win32Backend, ListingIsInByteOrderWithTheDotsFirst) {
  for (const wchar_t* name : {L"b.xml", L"A.XML", L"!first", L"_under", L"\u00C4rger.xml"}) Put(name);
  fs::create_directory(host_ / L"Zeta");
  EXPECT_EQ(Names("*"), (std::vector<std::string>{".", "..", "!first", "A.XML", "Zeta", "_under",
                                                   "b.xml", "\xC4rger.xml"}));
  EXPECT_EQ(Names("*.xml"), (std::vector<std::string>{"A.XML", "b.xml", "\xC4rger.xml"}))
      << "patterns ignore letter case";
  EXPECT_TRUE(Names("*.none").empty()) << "no match is an empty listing, not a failure";
  std::vector<plat::DirEntry> entries;
  EXPECT_FALSE(plat::ListFolder(folder_ + "missing\\*", entries));
}

TEST_F(Win32Backend, EntriesCarryAttributesSizeAndLastWriteTime) {
  Put(L"movie.xml", std::string(1234, 'm'));
  Put(L".hidden");
  fs::create_directory(host_ / L"Folder");
  SetFileAttributesW((host_ / L".hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  // 2020-01-01 00:00:00 UTC as a FILETIME.
  const int64_t stamp = 132223104000000000;
  HANDLE h = CreateFileW((host_ / L"movie.xml").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME ft{static_cast<DWORD>(stamp), static_cast<DWORD>(stamp >> 32)};
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  CloseHandle(h);

  plat::DirEntry e;
  ASSERT_TRUE(plat::FindEntry(folder_ + "MOVIE.XML", e));
  EXPECT_EQ(e.name, "movie.xml") << "the name as stored on disk";
  EXPECT_EQ(e.size, 1234u);
  EXPECT_EQ(e.lastWriteTime, stamp);
  EXPECT_FALSE(e.attributes & plat::AttrDirectory);
  ASSERT_TRUE(plat::FindEntry(folder_ + ".hidden", e));
  EXPECT_TRUE(e.attributes & plat::AttrHidden);
  for (const char* spelling : {"folder", "FOLDER\\"}) {
    ASSERT_TRUE(plat::FindEntry(folder_ + spelling, e)) << spelling;
    EXPECT_EQ(e.name, "Folder") << spelling;
  }
  EXPECT_TRUE(e.attributes & plat::AttrDirectory);
  EXPECT_FALSE(plat::FindEntry(folder_ + "nothing.xml", e));
  EXPECT_FALSE(plat::FindEntry(folder_ + "*.xml", e)) << "a look-up takes no wildcards";
  ASSERT_TRUE(plat::FindEntry("C:\\", e)) << "a drive's root is found too";
  EXPECT_TRUE(e.attributes & plat::AttrDirectory);
}

TEST_F(Win32Backend, NamesWithoutAWindows1252FormAppearAsUtf8AndStillAddressTheirFiles) {
  Put(L"\u65E5\u672C (2001)\\movie.xml", "<movie/>");
  Put(L"\u00DCbersicht\\movie.xml", "<movie/>");
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC (2001)";
  EXPECT_EQ(Names("*"), (std::vector<std::string>{".", "..", "\xDC" "bersicht", japanese}));

  for (const std::string& folder : {japanese, std::string("\xDC" "bersicht")}) {
    const std::string path = folder_ + folder + "\\movie.xml";
    plat::File* f = plat::OpenFile(path, plat::OpenMode::Read);
    ASSERT_NE(f, nullptr) << path;
    char buf[16];
    size_t got = 0;
    EXPECT_TRUE(plat::ReadFile(f, buf, sizeof buf, got));
    EXPECT_EQ(std::string(buf, got), "<movie/>");
    plat::CloseFile(f);
  }
  EXPECT_EQ(plat::HostPathUtf8(folder_ + japanese), Utf8(host_ / (L"\u65E5\u672C (2001)")));
  EXPECT_EQ(plat::HostPathUtf8(folder_ + "\xDC" "bersicht"), Utf8(host_ / L"\u00DCbersicht"));
}

TEST_F(Win32Backend, TypedHostPathsKeepTheirTextInProgramForm) {
  EXPECT_EQ(plat::ProgramPathFromHost("C:\\Filme\\\xC3\x9C" "bung"), "C:\\Filme\\\xDC" "bung");
  EXPECT_EQ(plat::ProgramPathFromHost("d:/filme"), "d:/filme");
  EXPECT_EQ(plat::ProgramPathFromHost("filme"), "");
  EXPECT_EQ(plat::ProgramPathFromHost("c:filme"), "") << "drive-relative is no host path";
}

TEST_F(Win32Backend, AFolderHasOneIdentityHoweverItIsSpelled) {
  fs::create_directories(host_ / L"Filme" / L"Drama");
  plat::FolderId a, b, c;
  ASSERT_TRUE(plat::GetFolderId(folder_ + "Filme", a));
  ASSERT_TRUE(plat::GetFolderId(folder_ + "FILME\\", b));
  ASSERT_TRUE(plat::GetFolderId(folder_ + "Filme\\Drama\\", c));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_FALSE(plat::GetFolderId(folder_ + "missing", a));
}

TEST_F(Win32Backend, FilesAreCreatedAppendedReadAndDeleted) {
  const std::string path = folder_ + "Protokoll.TXT";
  std::string reason;
  EXPECT_EQ(plat::OpenFile(path, plat::OpenMode::Append, &reason), nullptr) << "append needs the file";
  EXPECT_FALSE(reason.empty());
  plat::File* f = plat::OpenFile(path, plat::OpenMode::Create);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(plat::WriteFile(f, "alt\r\n", 5));
  ASSERT_TRUE(plat::CloseFile(f));
  f = plat::OpenFile(path, plat::OpenMode::Append);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(plat::WriteFile(f, "neu\r\n", 5));
  EXPECT_EQ(plat::FileSize(f), 10);
  ASSERT_TRUE(plat::CloseFile(f));
  f = plat::OpenFile(path, plat::OpenMode::Read);
  ASSERT_NE(f, nullptr);
  char buf[32];
  size_t got = 0;
  ASSERT_TRUE(plat::ReadFile(f, buf, sizeof buf, got));
  EXPECT_EQ(std::string(buf, got), "alt\r\nneu\r\n");
  ASSERT_TRUE(plat::ReadFile(f, buf, sizeof buf, got));
  EXPECT_EQ(got, 0u) << "end of file";
  plat::CloseFile(f);
  f = plat::OpenFile(path, plat::OpenMode::Create);
  EXPECT_EQ(plat::FileSize(f), 0) << "create empties an old file";
  plat::CloseFile(f);
  EXPECT_TRUE(plat::DeleteFile(path));
  EXPECT_FALSE(plat::DeleteFile(path));
}

// Path texts of more than 260 characters.
std::wstring LongTail() {
  std::wstring tail;
  while (tail.size() <= MAX_PATH) tail += L"Ein langer Ordnername\\";
  return tail + L"movie.xml";
}

TEST(Win32ApiPath, OnlyLongPathsAreNormalisedAndPrefixed) {
  const std::wstring tail = LongTail();
  std::wstring current(MAX_PATH * 4, L'\0');
  current.resize(GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data()));
  if (!current.ends_with(L'\\')) current += L'\\';
  struct Case {
    std::wstring in, out;
  } cases[] = {
      {L"C:\\Filme\\movie.xml", L"C:\\Filme\\movie.xml"},
      {L"C:\\Filme/Neu\\..\\.\\movie.xml", L"C:\\Filme/Neu\\..\\.\\movie.xml"},
      {L"\\\\server\\share\\movie.xml", L"\\\\server\\share\\movie.xml"},
      {L"C:\\" + tail, L"\\\\?\\C:\\" + tail},
      {L"C:\\Filme/Neu\\..\\.\\" + tail, L"\\\\?\\C:\\Filme\\" + tail},
      {L"\\\\server\\share\\" + tail, L"\\\\?\\UNC\\server\\share\\" + tail},
      {L"\\\\?\\C:\\" + tail, L"\\\\?\\C:\\" + tail},
      {L"\\\\?\\UNC\\server\\share\\" + tail, L"\\\\?\\UNC\\server\\share\\" + tail},
      {tail, L"\\\\?\\" + current + tail},
  };
  for (const auto& c : cases) {
    const std::wstring got = plat::win::ApiPath(c.in);
    EXPECT_TRUE(got == c.out) << plat::win::Utf8FromWide(c.in) << " gave " << plat::win::Utf8FromWide(got);
  }
}

TEST_F(Win32Backend, FoldersDeeperThan260CharactersAreReached) {
  // The deepest folder's name has no Windows-1252 form, so its look-up needs the file
  // system too.
  std::wstring host = fs::path(host_).make_preferred().wstring();
  std::string deep = folder_;
  std::vector<std::wstring> made;
  for (int i = 0; deep.size() <= MAX_PATH; ++i) {
    host += L"\\Ein langer Ordnername " + std::to_wstring(i);
    deep += "Ein langer Ordnername " + std::to_string(i) + "\\";
    made.push_back(L"\\\\?\\" + host);
  }
  host += L"\\\u65E5\u672C";
  deep += "\xE6\x97\xA5\xE6\x9C\xAC\\";
  made.push_back(L"\\\\?\\" + host);
  for (const std::wstring& folder : made) ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));

  plat::File* f = plat::OpenFile(deep + "movie.xml", plat::OpenMode::Create);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(plat::WriteFile(f, "<movie/>", 8));
  ASSERT_TRUE(plat::CloseFile(f));
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListFolder(deep + "*.xml", entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "movie.xml");
  plat::DirEntry e;
  ASSERT_TRUE(plat::FindEntry(deep + "MOVIE.XML", e));
  EXPECT_EQ(e.size, 8u);
  plat::FolderId id;
  EXPECT_TRUE(plat::GetFolderId(deep, id));

  // A rewrite keeps the file's hidden mark.
  ASSERT_TRUE(SetFileAttributesW((made.back() + L"\\movie.xml").c_str(), FILE_ATTRIBUTE_HIDDEN));
  std::string reason;
  ASSERT_TRUE(plat::RewriteFile(deep + "movie.xml", "<movie>neu</movie>", &reason)) << reason;
  f = plat::OpenFile(deep + "movie.xml", plat::OpenMode::Read);
  ASSERT_NE(f, nullptr);
  char buf[32];
  size_t got = 0;
  EXPECT_TRUE(plat::ReadFile(f, buf, sizeof buf, got));
  EXPECT_EQ(std::string(buf, got), "<movie>neu</movie>");
  plat::CloseFile(f);
  ASSERT_TRUE(plat::FindEntry(deep + "movie.xml", e));
  EXPECT_TRUE(e.attributes & plat::AttrHidden);

  EXPECT_TRUE(plat::DeleteFile(deep + "movie.xml"));
  EXPECT_FALSE(plat::FindEntry(deep + "movie.xml", e));
  for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryW(it->c_str());
}

TEST(Win32System, ProgramDrivesAndClock) {
  EXPECT_TRUE(plat::ProgramFilePath().ends_with("\\win32_backend_tests.exe")) << plat::ProgramFilePath();
  EXPECT_EQ(plat::CurrentFolder(), plat::ProgramPathFromHost(Utf8(fs::current_path())));
  EXPECT_TRUE(plat::LogicalDriveMask() & (1u << ('C' - 'A')));
  EXPECT_EQ(plat::DriveType('C'), 3);
  EXPECT_EQ(plat::DriveType('Q') <= 1, !(plat::LogicalDriveMask() & (1u << ('Q' - 'A'))));
  int64_t total = 0, free = 0;
  ASSERT_TRUE(plat::DiskSpace('C', total, free));
  EXPECT_GT(total, 0);
  EXPECT_LE(free, total);
  const plat::LocalTime t = plat::NowLocal();
  EXPECT_GE(t.year, 2024);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
}

TEST(Win32Locale, KeysIgnoreCaseAndOrderLikeCompareString) {
  EXPECT_EQ(plat::CollationKey("Abc Def"), plat::CollationKey("aBC dEF"));
  EXPECT_EQ(plat::CollationKey("\xC4rger"), plat::CollationKey("\xE4RGER"));
  const std::vector<std::string> ordered = {"", "a", "B", "c", "Zebra"};
  for (size_t i = 1; i < ordered.size(); ++i)
    EXPECT_LT(plat::CollationKey(ordered[i - 1]), plat::CollationKey(ordered[i]))
        << ordered[i - 1] << " < " << ordered[i];
  const char separators[] = {plat::DecimalSeparator(), plat::TimeSeparator()};
  for (char c : separators) EXPECT_NE(c, 0);
}

TEST(Win32Lock, ASecondHolderIsRefused) {
  const std::string name = "vorla-test-" + std::to_string(GetCurrentProcessId());
  EXPECT_TRUE(plat::AcquireInstanceLock(name));
  EXPECT_FALSE(plat::AcquireInstanceLock(name));
  EXPECT_TRUE(plat::AcquireInstanceLock(name + "-other"));
}

}  // namespace
