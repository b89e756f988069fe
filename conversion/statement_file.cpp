// STMT.TXT and the rows: one conversion's SQL, written for the user and kept for the
// loader.
#include "conversion/conversion.h"
#include "conversion/run_report.h"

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
