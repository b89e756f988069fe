// What only the Win32 backend does: the hidden attribute and times as Windows sets them,
// a drive's root as an entry, typed host paths, drive types and the one-copy lock. The
// cases every backend shares are in tests/platform/platform_contract_test.cpp.
// Before <windows.h>, whose DeleteFile macro would rename the declaration.
#include "platform/platform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/host_folder.h"

#undef DeleteFile

namespace {

class Win32Backend : public HostFolderTest {};

TEST_F(Win32Backend, EntriesCarryTheHiddenAttributeAndLastWriteTime) {
  Put(L"movie.xml");
  Put(L".hidden");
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
  EXPECT_EQ(e.lastWriteTime, stamp);
  ASSERT_TRUE(plat::FindEntry(folder_ + ".hidden", e));
  EXPECT_TRUE(e.attributes & plat::AttrHidden);
  ASSERT_TRUE(plat::FindEntry("C:\\", e)) << "a drive's root is found too";
  EXPECT_TRUE(e.attributes & plat::AttrDirectory);
}

TEST_F(Win32Backend, TypedHostPathsKeepTheirTextInProgramForm) {
  EXPECT_EQ(plat::ProgramPathFromHost("C:\\Filme\\\xC3\x9C" "bung"), "C:\\Filme\\\xDC" "bung");
  EXPECT_EQ(plat::ProgramPathFromHost("d:/filme"), "d:/filme");
  EXPECT_EQ(plat::ProgramPathFromHost("filme"), "");
  EXPECT_EQ(plat::ProgramPathFromHost("c:filme"), "") << "drive-relative is no host path";
}

TEST(Win32System, ProgramAndDriveTypes) {
  EXPECT_TRUE(plat::ProgramFilePath().ends_with("\\win32_backend_tests.exe")) << plat::ProgramFilePath();
  EXPECT_EQ(plat::DriveType('C'), 3);
  EXPECT_EQ(plat::DriveType('Q') <= 1, !(plat::LogicalDriveMask() & (1u << ('Q' - 'A'))));
}

TEST(Win32Lock, ASecondHolderIsRefused) {
  const std::string name = "vorla-test-" + std::to_string(GetCurrentProcessId());
  EXPECT_TRUE(plat::AcquireInstanceLock(name));
  EXPECT_FALSE(plat::AcquireInstanceLock(name));
  EXPECT_TRUE(plat::AcquireInstanceLock(name + "-other"));
}

}  // namespace
