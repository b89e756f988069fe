// file_tree.h - a real folder tree of odd names for the file tests: names outside
// Windows-1252, names that differ in letter case only, a FIFO, links in a circle and to
// nowhere.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace file_tree {

namespace fs = std::filesystem;

inline const std::string kUeberfall = "\xDC" "berfall";         // Überfall in Windows-1252
inline const std::string kJapan = "\xE6\x97\xA5\xE6\x9C\xAC";   // 日本: no Windows-1252 form
inline const std::string kWasQuestion = "Was\xEF\x80\xBF";      // "Was?" with ? as U+F03F

inline std::vector<std::string> Names(const std::vector<plat::DirEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

// Filme/ Überfall/{movie.xml,VIEW.XML} 日本/film.xml Was?/x.xml Mixed/ mixed/ .versteckt/
//        pipe (FIFO) loop -> Filme, dangling -> nowhere
class FileTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // /tmp keeps the upper-cased paths below 80 characters, the cut of NormalizeSearchPath.
    host_ = fs::path("/tmp") / ("vorla-files-" + std::to_string(std::random_device{}()));
    fs::path filme = host_ / "Filme";
    fs::create_directories(filme / "Überfall");
    fs::create_directories(filme / "日本");
    fs::create_directories(filme / "Was?");
    fs::create_directories(filme / "Mixed");
    fs::create_directories(filme / "mixed");
    fs::create_directories(filme / ".versteckt");
    Put(filme / "Überfall" / "movie.xml", "<movie/>");
    Put(filme / "Überfall" / "VIEW.XML", "");
    Put(filme / "日本" / "film.xml", "x");
    Put(filme / "Was?" / "x.xml", "x");
    Put(filme / "Mixed" / "upper", "");
    Put(filme / "mixed" / "lower", "");
    ASSERT_EQ(mkfifo((filme / "pipe").c_str(), 0600), 0);
    fs::create_directory_symlink(filme, filme / "loop");
    fs::create_symlink(host_ / "nowhere", filme / "dangling");
    root_ = plat::ProgramPathFromHost(host_.string());
    ASSERT_EQ(root_.substr(0, 3), "C:\\");
  }
  void TearDown() override {
    unsetenv("VORLASQL_DRIVES");
    std::error_code ec;
    fs::remove_all(host_, ec);
  }
  static void Put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Filme() const { return root_ + "\\Filme\\"; }

  fs::path host_;
  std::string root_;  // program path of host_, no trailing backslash
};


}  // namespace file_tree
