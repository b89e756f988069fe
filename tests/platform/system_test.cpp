// Program path, current folder, the drive C: and the one-copy lock.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// A lower-case drive letter is accepted as well as a capital one, as the two DriveType calls show.
TEST(ProgramAndDrives, InDriveForm) {
  std::string program = plat::ProgramFilePath();
  EXPECT_EQ(program.substr(0, 3), "C:\\");
  EXPECT_EQ(program.substr(program.rfind('\\') + 1), "platform_tests");
  int type = plat::DriveType('c');
  EXPECT_TRUE(type == 3 || type == 4) << type;
  EXPECT_EQ(plat::DriveType('Q'), 1);
  // Starts as "x", so the empty label expected below must have been written by the call.
  std::string label = "x";
  EXPECT_TRUE(plat::VolumeLabel('C', label));
  EXPECT_EQ(label, "");
  int64_t total = 0, free = 0;
  EXPECT_FALSE(plat::DiskSpace('Q', total, free));
}

TEST(InstanceLock, SecondHolderIsRefused) {
  fs::path runtime = fs::temp_directory_path() /
                     ("vorla-lock-" + std::to_string(std::random_device{}()));
  fs::create_directories(runtime);
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may change or free the text getenv returned; from here on old only tells
  // whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const std::string name = "VorlaTest";
  ASSERT_TRUE(plat::AcquireInstanceLock(name));
  EXPECT_TRUE(fs::exists(runtime / "VorlaTest.lock"));

  // A second process: refused the held lock, given another one.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child answers through its exit code: 1 means it was granted the lock its parent holds, 2
  // that a different name was refused too, 0 that both came out right. It leaves by _exit, which
  // skips the exit handlers and buffers copied from the parent.
  if (child == 0) {
    int code = plat::AcquireInstanceLock(name) ? 1 : 0;
    if (code == 0 && !plat::AcquireInstanceLock("VorlaOther")) code = 2;
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  fs::remove_all(runtime, ec);
}

}  // namespace
