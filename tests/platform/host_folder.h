// host_folder.h - a fresh host folder for each test of a backend, with its program form.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"

inline std::string Utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

class HostFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    host_ = std::filesystem::temp_directory_path() /
            (std::string("vorla-backend-") + info->name() + "-" + std::to_string(tick));
    std::filesystem::remove_all(host_);
    std::filesystem::create_directories(host_);
    folder_ = plat::ProgramPathFromHost(Utf8(host_)) + "\\";
    ASSERT_GT(folder_.size(), 3u);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(host_, ec);
  }
  // A file below the folder ("/" between folders), its folders made first.
  void Put(const std::filesystem::path& name, const std::string& bytes = "x") {
    const std::filesystem::path p = host_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::vector<std::string> Names(const std::string& pattern) {
    std::vector<plat::DirEntry> entries;
    EXPECT_TRUE(plat::ListFolder(folder_ + pattern, entries)) << pattern;
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
  }

  std::filesystem::path host_;
  std::string folder_;  // program form, with a trailing backslash
};
