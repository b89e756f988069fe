// conversion_fixture.h - a movie tree in a fresh host folder, the input of a
// conversion with its protocol and reports recorded, and the `sqlite3` command to read
// a database back.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "conversion/conversion_steps.h"
#include "platform/platform.h"

namespace conv_test {

namespace fs = std::filesystem;

// The paths of the files a scan took, in its order.
inline std::vector<std::string> FilePaths(const FolderScan& scan) {
  std::vector<std::string> paths;
  for (const ScannedFile& f : scan.Files) paths.push_back(f.Path);
  return paths;
}

inline std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Lines of a CR LF file, without their ends.
inline std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    out.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// Output of a shell command.
inline std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A movie information file of at least 100 characters.
inline std::string MovieXml(const std::string& genres, const std::string& rating,
                            const std::string& year) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<movie>\r\n  <title>Some movie title</title>\r\n"
         "  <genres>" + genres + "</genres>\r\n  <rating>" + rating + "</rating>\r\n  <year>" +
         year + "</year>\r\n</movie>\r\n";
}

class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() /
            ("vorla-conv-" + std::string(info->name()) + "-" + std::to_string(counter++) + "-" +
             std::to_string(std::random_device{}()));
    fs::create_directories(root_ / "movies");
    fs::create_directories(root_ / "prog");
    startPath_ = plat::ProgramPathFromHost((root_ / "movies").string()) + "\\";
    input_.StartPath = startPath_;
    input_.Table = "MovieData";
    input_.DatabaseName = "movies.db";
    input_.StatementFolder = plat::ProgramPathFromHost((root_ / "prog").string()) + "\\";
    protocol_.Open(input_.StatementFolder + "Protokoll.TXT", TextFile::Mode::Create);
    input_.Protocol = [this](std::string_view line) { protocol_.WriteLine(line); };
    input_.Observer = [this](Progress step, const ScanCountersRecord& counters) {
      reports_.push_back({step, counters});
    };
  }
  void TearDown() override {
    protocol_.CloseQuietly();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path Movies(const std::string& rel = "") const { return root_ / "movies" / rel; }
  std::string Start() const { return startPath_; }
  // The start folder below movies/ when a test moves it there (ends in '/').
  std::string startBelow_;
  fs::path Db() const { return Movies(startBelow_ + input_.DatabaseName); }

  std::vector<std::string> ProtocolLines() {
    protocol_.Flush();
    return Lines(ReadBytes(root_ / "prog" / "Protokoll.TXT"));
  }
  std::vector<std::string> StatementLines() const {
    return Lines(ReadBytes(root_ / "prog" / "STMT.TXT"));
  }
  // Query output of the sqlite3 command, rows on lines, columns split by '|'.
  std::string Query(const std::string& sql) const {
    return Shell("sqlite3 -batch " + Quote(Db().string()) + " " + Quote(sql) + " 2>&1");
  }
  // A fresh run of the current input in run_.
  ConversionRun& NewRun() {
    run_ = ConversionRun{};
    run_.Input = input_;
    reports_.clear();
    return run_;
  }
  FolderScan Scan() { return ScanFolderTree(NewRun()); }
  // Build and load as the dialogue runs them.
  LoadResult Convert() {
    EXPECT_FALSE(BuildStatementList(NewRun()));
    return LoadDatabase(run_);
  }
  // Only loads: the rows of run_ (none unless built) into another place.
  LoadResult Load(const std::string& startPath, const std::string& database) {
    NewRun();
    run_.Input.StartPath = startPath;
    run_.Input.DatabaseName = database;
    return LoadDatabase(run_);
  }

  struct Report {
    Progress step;
    ScanCountersRecord counters;
  };

  fs::path root_;
  std::string startPath_;
  TextFile protocol_;
  ConversionInput input_;
  ConversionRun run_;
  std::vector<Report> reports_;
};

}  // namespace conv_test
