// STMT.TXT and the rows: one conversion's SQL, written for the user and kept for the
// loader.
#include "conversion/conversion_steps.h"
#include <optional>

#include "conversion/kept_reads.h"
#include "conversion/run_report.h"
#include "conversion/worker_pool.h"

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
  if (entry.Cut) Protocol(run, "\"Gro\xDF" "e XML\", nur der Anfang gelesen:  " + std::string(xmlPath));
  statementFile.WriteLine(entry.Line);
  run.StatementList.push_back(std::move(entry.Row));
}

// One file read and taken apart, as a worker does it; empty when it cannot be opened.
std::optional<MovieEntry> ReadMovie(const ConversionInput& input, const std::string& path,
                                    int64_t writeTime) {
  thread_local std::string text;  // one buffer per thread for the files of the run
  bool cut = false;
  if (!ReadMovieText(path, text, writeTime, &cut)) return std::nullopt;
  MovieEntry entry = MakeMovieEntry(input, path, text, writeTime);
  entry.Cut = cut;
  return entry;
}

// Every movie file in the scan's order. Workers read ahead; the main thread takes each
// result in turn, so a read error stops the run at the same file as without them.
void CommitMovies(ConversionRun& run, TextFile& statementFile, const FolderScan& scan,
                  KeptReads& kept) {
  const ConversionInput& input = run.Input;
  const std::vector<std::string>& files = scan.XmlFileList;
  int workers = RunWorkers(input);
  if (workers <= 1) {
    for (size_t i = 0; i < files.size(); ++i)
      if (std::optional<MovieEntry> entry = RecallOrRead(kept, input, scan, i, [&] {
            return ReadMovie(input, files[i], scan.XmlFileTimes[i]);
          }))
        CommitMovie(run, statementFile, files[i], std::move(*entry));
    return;
  }
  WorkerPool pool(workers);
  OrderedJobs<std::optional<MovieEntry>> jobs(pool, JobWindow(workers));
  for (size_t i = 0; i < files.size(); ++i) {
    jobs.Fill(files.size(), [&](size_t k) {
      return [&input, &files, &scan, &kept, k] {
        return RecallOrRead(kept, input, scan, k,
                            [&] { return ReadMovie(input, files[k], scan.XmlFileTimes[k]); });
      };
    });
    if (std::optional<MovieEntry> entry =
            jobs.Take(kWaitTick, [&] { Report(run, Progress::Waiting); }))
      CommitMovie(run, statementFile, files[i], std::move(*entry));
  }
}

}  // namespace

bool BuildStatementList(ConversionRun& run) {
  const ConversionInput& input = run.Input;
  FolderScan scan = ScanFolderTree(run);
  run.StatementFilePath = input.StatementFolder + "STMT.TXT";
  TextFile statementFile;
  try {
    statementFile.Open(run.StatementFilePath, TextFile::Mode::Create);
  } catch (const IoError& e) {
    run.StatementFileReason = e.reason;
    return true;
  }
  try {
    for (const ScriptStatement& s : ScriptHead(input.Table)) statementFile.WriteLine(s.FileText);
    run.StatementList.reserve(run.StatementList.size() + scan.XmlFileList.size());
    KeptReads kept = RecallReads(run, scan);
    CommitMovies(run, statementFile, scan, kept);
    DraftKeptReads(run, scan, std::move(kept));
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
