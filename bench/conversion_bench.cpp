// conversion_bench - times one conversion of a movie tree, or the floor under it:
//   vorla_bench_conversion convert <tree> <work folder>
//     scan, STMT.TXT and the database load, as the dialogue runs them, with the start
//     path given upper-cased; prints wall and processor seconds, peak memory in MB, the
//     row count, the four counters, the files taken from the kept file (XMLSTAND.DAT in
//     the work folder), its size in bytes and the folders it spared a listing.
//   vorla_bench_conversion floor <tree>
//     a plain walk that reads every XML file once; prints wall and processor seconds,
//     the file count and the bytes read.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "conversion/conversion.h"
#include "platform/platform.h"
#include "base/short_text.h"

namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Peak resident memory of this process, from the kernel's account (Linux).
// Processor time of this process (user + system): on a shared machine the fairer figure.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}

int Floor(const fs::path& tree) {
  auto start = std::chrono::steady_clock::now();
  size_t files = 0, bytes = 0;
  std::string buffer;
  for (const auto& e : fs::recursive_directory_iterator(tree)) {
    std::string ext = e.path().extension().string();
    if (ext.size() != 4 || !e.is_regular_file()) continue;
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext != ".XML") continue;
    std::ifstream in(e.path(), std::ios::binary);
    buffer.resize(static_cast<size_t>(e.file_size()));
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    bytes += static_cast<size_t>(in.gcount());
    ++files;
  }
  std::printf("%.3f %.3f %zu %zu\n", Seconds(start), CpuSeconds(), files, bytes);
  return 0;
}

// Every report redraws its counter, as the dialogue's live rows do.
void DrawCounter(Progress step, const ScanCountersRecord& c) {
  switch (step) {
    case Progress::FolderFound:
    case Progress::FolderListed:
      WriteNumberAt(c.FolderCount, 16, 11, 0, 4);
      break;
    case Progress::XmlFileFound:
    case Progress::FolderCollected:
      WriteNumberAt(c.XmlFileCount, 16, 12, 0, 4);
      break;
    case Progress::EmptyXmlFound:
      WriteNumberAt(c.EmptyXmlCount, 16, 13, 0, 4);
      break;
    case Progress::FolderWithoutXml:
      WriteNumberAt(c.EmptyFolderCount, 16, 14, 0, 4);
      break;
    case Progress::Waiting:
      break;
  }
}

int Convert(const fs::path& tree, const fs::path& work) {
  fs::create_directories(work);
  fs::remove(tree / "bench.db");
  const std::string programFolder = plat::ProgramPathFromHost(fs::absolute(work).string()) + "\\";
  // The start path as the dialogue hands it over: upper-cased.
  std::string startPath = plat::ProgramPathFromHost(fs::absolute(tree).string()) + "\\";
  for (char& c : startPath) c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));

  TextFile protocol;
  protocol.Open(programFolder + "Protokoll.TXT", TextFile::Mode::Create);
  auto start = std::chrono::steady_clock::now();
  ConversionRun run;
  run.Input = {.StartPath = startPath,
               .DatabaseName = "bench.db",
               .Table = "MovieData",
               .StatementFolder = programFolder,
               .Protocol =
                   [&protocol](std::string_view line) {
                     protocol.WriteLine(line);
                     protocol.Flush();
                   },
               .Observer = DrawCounter};
  if (BuildStatementList(run)) {
    std::fprintf(stderr, "STMT.TXT not created\n");
    return 1;
  }
  PresentNow();
  const LoadResult& result = LoadDatabase(run);
  double seconds = Seconds(start), cpu = CpuSeconds();
  protocol.Close();
  if (!result.ErrorText.empty()) {
    std::fprintf(stderr, "line %d: %s\n", result.LineNumber, result.ErrorText.c_str());
    return 1;
  }
  const ScanCountersRecord& c = run.ScanCounters;
  std::error_code ignored;
  const auto keptBytes = fs::file_size(work / "XMLSTAND.DAT", ignored);
  std::printf("%.3f %.3f %.1f %zu %d %d %d %d %zu %lld %zu\n", seconds, cpu, PeakMegabytes(),
              run.StatementList.size(), c.FolderCount, c.XmlFileCount, c.EmptyXmlCount,
              c.EmptyFolderCount, run.Kept.Recalled,
              ignored ? -1LL : static_cast<long long>(keptBytes), run.Kept.FoldersRecalled);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  plat::RestartForHugePages(argv);  // as the program does
  plat::SetUpProcessMemory();
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "floor" && argc == 3) return Floor(argv[2]);
  if (mode == "convert" && argc == 4) return Convert(argv[2], argv[3]);
  std::fprintf(stderr, "usage: %s floor <tree> | convert <tree> <work folder>\n", argv[0]);
  return 2;
}
