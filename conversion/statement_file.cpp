// STMT.TXT and the rows: one conversion's SQL, written for the user and kept for the
// loader.
#include "conversion/conversion_steps.h"
#include <optional>

#include "platform/platform.h"

#include "base/texts.h"
#include "conversion/kept_reads.h"
#include "conversion/run_report.h"
#include "conversion/share_wait.h"
#include "conversion/worker_pool.h"

namespace {

// Takes one movie into the run, in the scan's order: its protocol line and counter
// when it held too little, its line in STMT.TXT, its row.
void CommitMovie(ConversionRun& run, TextFile& statementFile, std::string_view xmlPath,
                 MovieEntry&& entry) {
  if (entry.Empty) {
    Protocol(run, Text(Tx::EmptyXmlLine, {xmlPath}));
    ++run.ScanCounters.EmptyXmlCount;
    Report(run, Progress::EmptyXmlFound);
  }
  if (entry.Cut) Protocol(run, Text(Tx::LargeXmlLine, {xmlPath}));
  if (statementFile.IsOpen()) statementFile.WriteLine(entry.Line);  // not in a dry run
  run.StatementList.push_back(std::move(entry.Row));
}

// One file read and taken apart, as a worker does it; without an entry when it cannot
// be read, with the reason.
struct MovieRead {
  std::optional<MovieEntry> entry;
  plat::FileFailure failure;
};

MovieRead ReadMovie(const ConversionInput& input, const ScannedFile& file,
                    const StartFolderCheck& start) {
  thread_local std::string text;  // one buffer per thread for the files of the run
  const std::string& path = file.Path;
  int64_t writeTime = file.WriteTime;
  MovieRead read;
  try {
    bool cut = false;
    if (ReadMovieText(path, text, writeTime, &cut, file.HostName())) {
      read.entry = MakeMovieEntry(input, path, text, writeTime);
      read.entry->Cut = cut;
    } else {
      read.failure = CheckedFailure(plat::LastFileFailure(), start);
    }
  } catch (const IoError& e) {
    // A read that fails midway: the file is there, its content is not to be had.
    read.failure = {plat::FailKind::InputOutput, e.reason};
  }
  return read;
}

// File k of the scan: taken from the kept file when it is as it was, else read; what it
// gave is noted for the next run. A file read only in part is read again every time, so
// its protocol line comes every time.
MovieRead RecallOrReadMovie(KeptReads& kept, const ConversionInput& input,
                            const FolderScan& scan, size_t k) {
  if (std::optional<MovieEntry> entry = RecallEntry(kept, input, scan, k))
    return {std::move(entry), {}};
  MovieRead read;
  const ScannedFile& file = scan.Files[k];
  if (file.ReadAt != ScannedFile::kNotReadAlong && file.WriteTime != 0) {
    XmlRead r = XmlReadAt(scan.XmlReads, file.ReadAt);
    read.entry = MakeMovieEntry(input, file.Path, std::move(r.Values), r.Empty, file.WriteTime);
    read.entry->Cut = r.Cut;
  } else {
    read = ReadMovie(input, file, scan.Start);
  }
  if (read.entry && !read.entry->Cut) NoteRead(kept, scan, k, *read.entry);
  return read;
}

// Every movie file in the scan's order. Workers read ahead; the main thread takes each
// result in turn, so a read error stops the run at the same file with any number of
// them. A file gone or refused gives no row and a protocol line; an input/output error
// stops the run there, the count then holding only the files taken.
void CommitInOrder(ConversionRun& run, TextFile& statementFile, WorkerPool& pool, ShareWait& wait,
                   const std::shared_ptr<const ConversionInput>& input,
                   const std::shared_ptr<const FolderScan>& shared,
                   const std::shared_ptr<KeptReads>& kept) {
  const FolderScan& scan = *shared;
  const std::vector<ScannedFile>& files = scan.Files;
  // What every job owns, in one block: a job takes one count of it, not three.
  struct Owned {
    std::shared_ptr<const ConversionInput> input;
    std::shared_ptr<const FolderScan> scan;
    std::shared_ptr<KeptReads> kept;
  };
  const auto owned = std::make_shared<const Owned>(Owned{input, shared, kept});
  BatchedJobs<MovieRead> jobs(pool, BatchWindow(pool.Threads()));
  int32_t taken = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    jobs.Fill(
        files.size(),
        [&](size_t k) {
          return [owned, k] { return RecallOrReadMovie(*owned->kept, *owned->input, *owned->scan, k); };
        },
        [](const MovieRead& r) { return !r.entry && r.failure.kind == plat::FailKind::InputOutput; });
    MovieRead read = jobs.Take(kWaitTick, [&] { wait.Tick(); });
    if (run.Input.Reading) run.Input.Reading(true, static_cast<int32_t>(i + 1), static_cast<int32_t>(files.size()));
    wait.Answered();
    if (read.entry) {
      CommitMovie(run, statementFile, files[i].Path, std::move(*read.entry));
      ++taken;
      continue;
    }
    if (read.failure.kind == plat::FailKind::InputOutput) {
      run.Stop = {RunStop::InputOutput, files[i].Path, read.failure.reason};
      run.ScanCounters.XmlFileCount = taken;
      Report(run, Progress::FolderCollected);
      return;
    }
    Protocol(run, Text(Tx::XmlUnreadableLine, {files[i].Path, read.failure.reason}));
    --run.ScanCounters.XmlFileCount;
    Report(run, Progress::FolderCollected);
  }
  // The share may have gone after the last file: the load must not make a new database
  // in its bare mount point. Whether the database is there tells the load whether it may
  // make one at all.
  struct EndCheck {
    plat::FileFailure start;
    bool databaseFound = false;
  };
  OrderedJobs<EndCheck> check(pool, 1);
  check.Fill(1, [&](size_t) {
    return [start = scan.Start, database = input->StartPath + input->DatabaseName] {
      EndCheck c{CheckedFailure({plat::FailKind::Gone, {}}, start)};
      plat::DirEntry entry;
      c.databaseFound = plat::FindEntry(database, entry);
      return c;
    };
  });
  EndCheck end = check.Take(kWaitTick, [&] { wait.Tick(); });
  run.DatabaseFound = end.databaseFound;
  if (end.start.kind == plat::FailKind::InputOutput)
    run.Stop = {RunStop::InputOutput, scan.Start.Path, end.start.reason};
}

// The workers the run gives up on (Esc, the deadline) may come back after it: their
// jobs own what they read.
void CommitMovies(ConversionRun& run, TextFile& statementFile,
                  const std::shared_ptr<const FolderScan>& shared,
                  const std::shared_ptr<KeptReads>& kept) {
  auto input = std::make_shared<ConversionInput>(run.Input);
  input->Protocol = nullptr;
  input->Observer = nullptr;
  input->Stalled = nullptr;
  WorkerPool pool(RunWorkers(run));
  ShareWait wait(run);
  try {
    CommitInOrder(run, statementFile, pool, wait, input, shared, kept);
  } catch (const WaitEnded&) {
    pool.Abandon();
  }
}

}  // namespace

bool BuildStatementList(ConversionRun& run) {
  const ConversionInput& input = run.Input;
  run.StatementFilePath = input.StatementFolder + "STMT.TXT";
  // The plan first: the start folder's file system decides what the kept file may give.
  if (RunWorkers(run) == 0) return true;
  // Loaded before the scan: its workers read along only what the kept file cannot give.
  auto kept = std::make_shared<KeptReads>(LoadKeptReads(run));
  if (run.Stop.Kind != RunStop::None) return true;
  if (input.Reading) input.Reading(false, 0, static_cast<int32_t>(kept->old.size()));
  FolderScan scan = ScanFolderTree(run, true, kept);
  // No job of the walk is left unless the scan stopped.
  if (run.Stop.Kind == RunStop::None)
    DraftKeptFolders(run, *kept, std::move(scan.KeptFolders), scan.KeptFolderCount);
  // Not one file: an unmounted share's bare mount point looks exactly so, and an
  // empty table would replace the catalogue.
  if (run.Stop.Kind == RunStop::None && scan.Files.empty())
    run.Stop = {RunStop::NoXmlFile, input.StartPath, {}};
  if (run.Stop.Kind != RunStop::None) return true;
  TextFile statementFile;
  try {
    if (!input.DryRun) statementFile.Open(run.StatementFilePath, TextFile::Mode::Create);
  } catch (const IoError& e) {
    run.StatementFileReason = e.reason;
    return true;
  }
  try {
    if (statementFile.IsOpen())
      for (const ScriptStatement& s : ScriptHead(input.Table)) statementFile.WriteLine(s.FileText);
    run.StatementList.reserve(run.StatementList.size() + scan.Files.size());
    auto shared = std::make_shared<const FolderScan>(std::move(scan));
    PrepareRecall(*kept, *shared);
    CommitMovies(run, statementFile, shared, kept);
    if (run.Stop.Kind == RunStop::None && run.StatementList.empty())
      run.Stop = {RunStop::NoXmlFile, input.StartPath, {}};
    if (run.Stop.Kind != RunStop::None) {
      // A script cut off after its drop line must not be run by hand.
      if (statementFile.IsOpen()) {
        statementFile.CloseQuietly();
        plat::DeleteFile(run.StatementFilePath);
      }
      return true;
    }
    DraftKeptReads(run, *shared, std::move(*kept));
    if (statementFile.IsOpen()) {
      statementFile.WriteLine(ScriptCommit(run.StatementList.size()).FileText);
      // A full disk must show up here, not as a cut-off file reported as written.
      statementFile.Flush();
    }
  } catch (...) {
    statementFile.CloseQuietly();
    throw;
  }
  // Everything is on disk; what the close itself reports changes nothing.
  statementFile.CloseQuietly();
  return false;
}
