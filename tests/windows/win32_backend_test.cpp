// What only the Win32 backend does: the hidden attribute and times as Windows sets them,
// a drive's root as an entry, typed host paths, drive types and the one-copy lock. The
// cases every backend shares are in tests/platform/platform_contract_test.cpp.
// Before <windows.h>, whose DeleteFile macro would rename the declaration.
#include "platform/platform.h"

#include <windows.h>

#include "platform/win32/files_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/host_folder.h"

#undef DeleteFile

namespace fs = std::filesystem;

namespace {

class Win32Backend : public HostFolderTest {};

TEST_F(Win32Backend, EntriesCarryTheHiddenAttributeAndLastWriteTime) {
  Put(L"movie.xml");
  Put(L".hidden");
  // A leading dot hides nothing on Windows; only the attribute does.
  SetFileAttributesW((host_ / L".hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  // 2020-01-01 00:00:00 UTC as a FILETIME.
  const int64_t stamp = 132223104000000000;
  HANDLE h = CreateFileW((host_ / L"movie.xml").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // FILETIME takes the low 32 bits first, then the high ones: this stamp splits into 1761935360
  // and 30785590.
  FILETIME ft{static_cast<DWORD>(stamp), static_cast<DWORD>(stamp >> 32)};
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  CloseHandle(h);

  plat::DirEntry e;
  // The file was created as movie.xml, so the look-up must ignore case.
  ASSERT_TRUE(plat::FindEntry(folder_ + "MOVIE.XML", e));
  EXPECT_EQ(e.lastWriteTime, stamp);
  ASSERT_TRUE(plat::FindEntry(folder_ + ".hidden", e));
  EXPECT_TRUE(e.attributes & plat::AttrHidden);
  ASSERT_TRUE(plat::FindEntry("C:\\", e)) << "a drive's root is found too";
  EXPECT_TRUE(e.attributes & plat::AttrDirectory);
}

TEST_F(Win32Backend, TypedHostPathsKeepTheirTextInProgramForm) {
  // The UTF-8 pair C3 9C becomes the single byte DC. The literals are split before "bung" because
  // b is a hex digit and would be read as part of the escape.
  EXPECT_EQ(plat::ProgramPathFromHost("C:\\Filme\\\xC3\x9C" "bung"), "C:\\Filme\\\xDC" "bung");
  // Neither the lower-case drive letter nor the forward slash is changed. The two texts after it
  // do not start at a drive's root and give an empty string.
  EXPECT_EQ(plat::ProgramPathFromHost("d:/filme"), "d:/filme");
  EXPECT_EQ(plat::ProgramPathFromHost("filme"), "");
  EXPECT_EQ(plat::ProgramPathFromHost("c:filme"), "") << "drive-relative is no host path";
}

// Path texts of more than 260 characters.
std::wstring LongTail() {
  // Each piece has 22 characters, so the loop stops after 12 of them at 264, the first length
  // above MAX_PATH (260); the file name makes it 273.
  std::wstring tail;
  while (tail.size() <= MAX_PATH) tail += L"Ein langer Ordnername\\";
  return tail + L"movie.xml";
}

TEST(Win32ApiPath, OnlyLongPathsAreNormalisedAndPrefixed) {
  const std::wstring tail = LongTail();
  std::wstring current(MAX_PATH * 4, L'\0');
  // On success the call returns the length without the closing null, which trims the buffer to the
  // text. A drive's root already ends in a backslash, other folders do not.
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
  // The same chain of folders is built twice: deep is the program path given to plat, while made
  // holds prefixed host paths, which let the direct Win32 calls pass the length limit.
  std::string deep = folder_;
  std::vector<std::wstring> made;
  for (int i = 0; deep.size() <= MAX_PATH; ++i) {
    host += L"\\Ein langer Ordnername " + std::to_wstring(i);
    deep += "Ein langer Ordnername " + std::to_string(i) + "\\";
    made.push_back(L"\\\\?\\" + host);
  }
  host += L"\\\u65E5\u672C";
  // These are the UTF-8 bytes of the two characters just added to host, so both paths still name
  // the same folder.
  deep += "\xE6\x97\xA5\xE6\x9C\xAC\\";
  made.push_back(L"\\\\?\\" + host);
  // Parents come before children in made, as CreateDirectoryW creates only the last folder of a
  // path.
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
  // Case must not matter at this depth either; 8 is the length of the text written above.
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
  // Deepest first, because RemoveDirectoryW removes only empty folders; movie.xml is already gone.
  for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryW(it->c_str());
}

TEST(Win32System, ProgramAndDriveTypes) {
  EXPECT_TRUE(plat::ProgramFilePath().ends_with("\\win32_backend_tests.exe")) << plat::ProgramFilePath();
  // 3 is DRIVE_FIXED, so the test expects C: to be a fixed disk.
  EXPECT_EQ(plat::DriveType('C'), 3);
  // Holds whether or not Q: exists: types 0 and 1 mean unknown and no root, and must go with a
  // clear bit 16 ('Q' - 'A') in the drive mask.
  EXPECT_EQ(plat::DriveType('Q') <= 1, !(plat::LogicalDriveMask() & (1u << ('Q' - 'A'))));
}

TEST(Win32Lock, ASecondHolderIsRefused) {
  // The process id keeps test runs at the same time from taking each other's lock.
  const std::string name = "vorla-test-" + std::to_string(GetCurrentProcessId());
  EXPECT_TRUE(plat::AcquireInstanceLock(name));
  // The first lock is still held, so even the same process is refused; a different name is
  // independent of it.
  EXPECT_FALSE(plat::AcquireInstanceLock(name));
  EXPECT_TRUE(plat::AcquireInstanceLock(name + "-other"));
}

}  // namespace
