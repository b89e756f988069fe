// Failure kinds of the file calls: the system's codes in kinds, what each call reports
// on a real folder, and the fault layer's failures through the same calls. Built into
// the POSIX platform tests and the Win32 backend tests alike.
#include "platform/platform.h"  // before <windows.h>, whose DeleteFile macro renames calls

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_failure.h"
#include "platform/memory/fault_files.h"
#include "tests/platform/host_folder.h"

namespace {

using plat::FailKind;

TEST(FailKinds, WindowsErrorCodes) {
  const struct {
    uint32_t code;
    const char* name;
    FailKind kind;
  } cases[] = {
      {2, "ERROR_FILE_NOT_FOUND", FailKind::Gone},
      {3, "ERROR_PATH_NOT_FOUND", FailKind::Gone},
      {123, "ERROR_INVALID_NAME", FailKind::Gone},
      {267, "ERROR_DIRECTORY", FailKind::Gone},
      {5, "ERROR_ACCESS_DENIED", FailKind::Denied},
      {32, "ERROR_SHARING_VIOLATION", FailKind::Denied},
      {64, "ERROR_NETNAME_DELETED", FailKind::InputOutput},
      {59, "ERROR_UNEXP_NET_ERR", FailKind::InputOutput},
      {53, "ERROR_BAD_NETPATH", FailKind::InputOutput},
      {121, "ERROR_SEM_TIMEOUT", FailKind::InputOutput},
      {55, "ERROR_DEV_NOT_EXIST", FailKind::InputOutput},
      {51, "ERROR_REM_NOT_LIST", FailKind::InputOutput},
      {1231, "ERROR_NETWORK_UNREACHABLE", FailKind::InputOutput},
      {23, "ERROR_CRC", FailKind::InputOutput},
      {21, "ERROR_NOT_READY", FailKind::InputOutput},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::FailKindOfWin32Error(c.code), c.kind) << c.name;
}

#ifndef _WIN32
TEST(FailKinds, PosixErrorNumbers) {
  const struct {
    int err;
    const char* name;
    FailKind kind;
  } cases[] = {
      {ENOENT, "ENOENT", FailKind::Gone},           {ENOTDIR, "ENOTDIR", FailKind::Gone},
      {EACCES, "EACCES", FailKind::Denied},         {EPERM, "EPERM", FailKind::Denied},
      {EIO, "EIO", FailKind::InputOutput},          {ENOTCONN, "ENOTCONN", FailKind::InputOutput},
      {ECONNABORTED, "ECONNABORTED", FailKind::InputOutput},
      {ETIMEDOUT, "ETIMEDOUT", FailKind::InputOutput},
      {ESTALE, "ESTALE", FailKind::InputOutput},    {EHOSTDOWN, "EHOSTDOWN", FailKind::InputOutput},
      {ENETDOWN, "ENETDOWN", FailKind::InputOutput}, {ENXIO, "ENXIO", FailKind::InputOutput},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::FailKindOfErrno(c.err), c.kind) << c.name;
}
#endif

class FileFailures : public HostFolderTest {};

// What is missing says "gone", on every call that names it.
TEST_F(FileFailures, MissingNamesAreGone) {
  std::vector<plat::DirEntry> entries;
  EXPECT_FALSE(plat::ListFolder(folder_ + "Fehlt\\*", entries));
  EXPECT_EQ(plat::LastFileFailure().kind, FailKind::Gone);
  plat::DirEntry entry;
  EXPECT_FALSE(plat::FindEntry(folder_ + "fehlt.xml", entry));
  EXPECT_EQ(plat::LastFileFailure().kind, FailKind::Gone);
  plat::FolderId id;
  EXPECT_FALSE(plat::GetFolderId(folder_ + "Fehlt\\", id));
  EXPECT_EQ(plat::LastFileFailure().kind, FailKind::Gone);
  std::string reason;
  EXPECT_EQ(plat::OpenFile(folder_ + "fehlt.xml", plat::OpenMode::Read, &reason), nullptr);
  EXPECT_EQ(plat::LastFileFailure().kind, FailKind::Gone);
  EXPECT_EQ(plat::LastFileFailure().reason, reason);
  // A pattern that matches nothing in a folder that is there is no failure.
  EXPECT_TRUE(plat::ListFolder(folder_ + "*.xml", entries));
}

// The fault layer fails the backend's own calls: a listing that breaks off is a failure,
// never a shorter folder; a read fails after the bytes it let through.
TEST_F(FileFailures, InjectedFaultsComeThroughTheCalls) {
  for (int i = 0; i < 6; ++i) Put("Film" + std::to_string(i) + ".xml", "0123456789");
  plat::fault::Scope faults({{plat::FileCall::List, "*", FailKind::InputOutput, 3},
                             {plat::FileCall::Read, "Film2.xml", FailKind::InputOutput, 4},
                             {plat::FileCall::Open, "Film3.xml", FailKind::Denied}});
  std::vector<plat::DirEntry> entries;
  EXPECT_FALSE(plat::ListFolder(folder_ + "*", entries));
  EXPECT_EQ(plat::LastFileFailure().kind, FailKind::InputOutput);

  plat::File* f = plat::OpenFile(folder_ + "Film2.xml", plat::OpenMode::Read);
  ASSERT_NE(f, nullptr);
  char buf[16];
  size_t got = 0;
  ASSERT_TRUE(plat::ReadFile(f, buf, sizeof buf, got));
  EXPECT_EQ(got, 4u);
  std::string reason;
  EXPECT_FALSE(plat::ReadFile(f, buf, sizeof buf, got, &reason));
  EXPECT_EQ(plat::LastFileFailure().kind, FailKind::InputOutput);
  EXPECT_EQ(reason, plat::LastFileFailure().reason);
  plat::CloseFile(f);

  EXPECT_EQ(plat::OpenFile(folder_ + "Film3.xml", plat::OpenMode::Read), nullptr);
  EXPECT_EQ(plat::LastFileFailure().kind, FailKind::Denied);
  f = plat::OpenFile(folder_ + "Film4.xml", plat::OpenMode::Read);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(plat::ReadFile(f, buf, sizeof buf, got));
  EXPECT_EQ(got, 10u);
  plat::CloseFile(f);
}

}  // namespace
