// temp_folder.h - a fresh host folder per test, seen by the program under its drive path.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/platform.h"

// Owns one folder on disk. Tests reach it with Host through std::filesystem and hand Path to the
// code under test; both name the same entry.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The counter separates folders within one process, the random number those of parallel runs.
    // Outside a running test info is null and x stands in for the name.
    host_ = std::filesystem::temp_directory_path() /
            ("vorla-settings-" + std::string(info ? info->name() : "x") + "-" +
             std::to_string(counter++) + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(host_);
    program_ = plat::ProgramPathFromHost(host_.string()) + "\\";
  }
  // A test may have removed the folder's write permission, so it is added back before the removal.
  // The error_code overloads report a failure without throwing out of the destructor.
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(host_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(host_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The program path of a name in the folder ("C:\tmp\...\name").
  std::string Path(const std::string& name) const { return program_ + name; }
  std::filesystem::path Host(const std::string& name) const { return host_ / name; }

  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(Host(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    // Binary mode keeps CRLF as two bytes. A missing file reads as an empty string.
    std::ifstream in(Host(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Has(const std::string& name) const { return std::filesystem::exists(Host(name)); }

 private:
  std::filesystem::path host_;
  std::string program_;
};
