// STMT.TXT and the rows: one conversion's SQL, written for the user and kept for the
// loader; and the start path check of the dialogue.
#include "chooser/path_helpers.h"
#include "conversion/conversion.h"
#include "conversion/run_report.h"
#include "platform/platform.h"
#include "settings/short_text.h"

namespace {

// Takes one movie into the run, in the scan's order: its protocol line and counter
// when it held too little, its line in STMT.TXT, its row.
void CommitMovie(ConversionRun& run, TextFile& statementFile, std::string_view xmlPath,
                 MovieEntry&& entry) {
  if (entry.Empty) {
    Protocol(run, "\"Leere XML\":  " + std::string(xmlPath));
    ++run.ScanCounters.EmptyXmlCount;
    Report(run, Progress::EmptyXmlFound);
  }
  statementFile.WriteLine(entry.Line);
  run.StatementList.push_back(std::move(entry.Row));
}

}  // namespace

bool BuildStatementList(ConversionRun& run) {
  const ConversionInput& input = run.Input;
  FolderScan scan = ScanFolderTree(run);
  run.StatementFilePath = input.StatementFolder + "STMT.TXT";
  TextFile statementFile;
  if (!statementFile.TryOpen(run.StatementFilePath, TextFile::Mode::Create)) return true;
  try {
    for (const ScriptStatement& s : ScriptHead(input.Table)) statementFile.WriteLine(s.FileText);
    run.StatementList.reserve(run.StatementList.size() + scan.XmlFileList.size());
    std::string text;  // one buffer for the files of the run
    for (size_t i = 0; i < scan.XmlFileList.size(); ++i) {
      const std::string& path = scan.XmlFileList[i];
      int64_t writeTime = scan.XmlFileTimes[i];
      if (!ReadMovieText(path, text, writeTime)) continue;
      CommitMovie(run, statementFile, path, MakeMovieEntry(input, path, text, writeTime));
    }
    statementFile.WriteLine(ScriptCommit(run.StatementList.size()).FileText);
    // A full disk must show up here, not as a cut-off file reported as written.
    statementFile.Flush();
  } catch (...) {
    statementFile.CloseQuietly();
    throw;
  }
  // Everything is on disk; what the close itself reports changes nothing.
  statementFile.CloseQuietly();
  return false;
}

bool CheckStartPath(std::string& startPath) {
  if (startPath.empty() || startPath.find_first_of("*?") != std::string::npos) return false;
  if (startPath.size() <= 3 && startPath.size() >= 2 && startPath[1] == ':') {
    char letter = startPath[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    startPath = std::string(1, letter) + ":\\";
    return DriveSet[static_cast<unsigned char>(letter)];
  }
  std::string entryCopy = startPath;
  if (startPath.back() == '\\') startPath.pop_back();
  plat::DirEntry entry;
  if (!plat::FindEntry(startPath, entry)) return false;
  const std::string& name = entry.name;
  size_t i = UpperShort(entryCopy).find(UpperShort(name));
  if (i != std::string::npos && !name.empty()) {
    entryCopy.replace(i, std::min(name.size(), entryCopy.size() - i), name);
    startPath = entryCopy;
  }
  return true;
}
