// driver_test_util.h - a program folder and a small movie tree on drive M:, the
// in-memory screen reset, and key helpers for the dialogue and chooser tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/path_helpers.h"
#include "base/short_text.h"
#include "base/text_file.h"
#include "console/console.h"
#include "platform/memory/memory_console.h"
#include "settings/settings.h"
#include "tests/console/key_script.h"
#include "tests/console/screen_test_util.h"
#include "tests/settings/temp_folder.h"

namespace driver_test {

inline void Down() { plat::mem::PushKey(plat::VkDown, 0, plat::EnhancedKey, 80); }
inline void F2() { plat::mem::PushKey(plat::VkF1 + 1, 0, 0, 60); }
inline void CtrlPgDn() {
  plat::mem::PushKey(plat::VkPageDown, 0, plat::EnhancedKey | plat::LeftCtrlPressed, 81);
}
inline void Keys(std::string_view script) { key_script::Push(script); }

// Screen row without its trailing blanks, as 8-bit text.
inline std::string Row(int row) { return TrimRightText(ReadScreenLine(1, 80, row)); }

inline void WriteMovie(const std::filesystem::path& folder, const std::string& genre,
                       const std::string& rating, const std::string& year) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "movie.xml", std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<movie>\r\n  <genres>\r\n    <genre>"
      << genre << "</genre>\r\n  </genres>\r\n  <rating>" << rating << "</rating>\r\n  <year>"
      << year << "</year>\r\n</movie>\r\n";
}

// The test folder is drive M: (more drives may follow in extraDrives, "N=/x;O=/y");
// the program lives in M:\ and the screen starts empty.
class DriveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "drive M: comes from the POSIX drive map";
#else
    root_ = dir.Host("x").parent_path();
    const std::string drives = "M=" + root_.string() + extraDrives;
    setenv("VORLASQL_DRIVES", drives.c_str(), 1);
#endif
    screen_test::ResetScreen();
    InitPathHelpers();
    DeriveProgramPaths("M:\\vorla-sql");
    Settings = SettingsRecord{};
  }
  void TearDown() override {
    plat::mem::Reset();
#ifndef _WIN32
    unsetenv("VORLASQL_DRIVES");
#endif
  }
  std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }
  // A host path as UTF-8, as SQLite takes file names on every system.
  std::string HostUtf8(const std::string& relative) const {
    const std::u8string name = Host(relative).u8string();
    return std::string(name.begin(), name.end());
  }
  std::vector<std::string> Lines(const std::string& name) const {
    std::vector<std::string> lines;
    ReadTextLines("M:\\" + name, lines);
    return lines;
  }

  std::string extraDrives;
  TempFolder dir;
  std::filesystem::path root_;
};

}  // namespace driver_test
