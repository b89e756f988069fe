// conversion.h - turning a movie folder tree into the player's catalogue table.
//
// One run is a ConversionRun: the input it was given, then what BuildStatementList
// and LoadDatabase find. Progress goes to the input's observer and protocol lines to
// its sink as they happen. Nothing of a run lives outside its object and nothing here
// draws, so the caller owns the screen and two runs never meet.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_file.h"

// ---- one run
struct ScanCountersRecord {
  int32_t FolderCount = 0;       // folders below the start path
  int32_t XmlFileCount = 0;      // movie XML files taken into the list
  int32_t EmptyXmlCount = 0;     // XML files with too little in them
  int32_t EmptyFolderCount = 0;  // folders without any *.XML entry
};

// What the observer is told, with the counters as they stand.
enum class Progress : uint8_t {
  FolderFound,       // FolderCount grew
  FolderListed,      // one folder's listing is through
  XmlFileFound,      // XmlFileCount grew
  FolderCollected,   // one folder's movie files are taken
  FolderWithoutXml,  // EmptyFolderCount grew
  EmptyXmlFound,     // EmptyXmlCount grew
  Waiting,           // nothing new yet, the workers are busy: time to bring the screen up to date
};

struct ConversionInput {
  std::string StartPath;        // ends in a backslash
  std::string DatabaseName;     // a file in the start folder
  std::string Table;            // goes into the SQL text as it is
  bool FolderAsUtf8 = false;    // STMT.TXT's folder values as UTF-8 bytes
  bool ReadNfo = false;         // also the media managers' shapes where the player's give nothing
  std::string StatementFolder;  // STMT.TXT is made here; ends in a backslash
  // Each protocol line once, in order; the receiver puts it on disk at once, so a
  // run ended by a signal keeps it. Empty: no protocol.
  std::function<void(std::string_view line)> Protocol;
  // Empty: nobody watches.
  std::function<void(Progress, const ScanCountersRecord&)> Observer;
  // Threads that list folders and read files (the calling thread waits on none of
  // their calls); 0: chosen by VORLASQL_THREADS and the start folder's file system.
  // Results are the same for any number.
  int Workers = 0;
  // Asked about every 50 ms once no worker has answered for StallNoticeMs, with the
  // seconds so far, and with 0 when answers come again; false ends the run
  // (RunStop::Cancelled). Empty: nobody asked.
  std::function<bool(int seconds)> Stalled = nullptr;
  int StallNoticeMs = 5000;
  // Seconds without any answer after which the run ends by itself (RunStop::TimedOut);
  // 0: never.
  int ShareTimeout = 0;
};

// Seconds a run waits for a share that does not answer (VORLASQL_SHARE_TIMEOUT): the
// setting when it is a number of at least 1, else 120.
int ShareTimeoutSeconds(std::string_view setting);

// What the database receives for one movie: the six column values as UTF-8, each
// the real text (never folded), in column order HashCode, Genre, Year, Rating,
// Folder, Timestamp. The loader binds them to the script's INSERT.
struct MovieRow {
  std::array<std::string, 6> values;
};

struct LoadResult {
  int32_t LineNumber = 0;  // line of STMT.TXT that failed; 0: database not opened
  std::string ErrorText;   // empty on success
  // The statement run last (Windows-1252); after a failure the failing one.
  std::string CurrentStatement;
};

// This run's part of the kept file of what each information file gave
// (conversion/kept_reads.h): made by BuildStatementList, written once the load succeeded.
struct KeptReadsDraft {
  std::string Entries;
  std::string Folders;  // the folders' part, from the scan
  int64_t StartedNs = 0;  // when the run began, ns since 1970 UTC
  size_t Recalled = 0;    // files taken from the previous kept file, not read
  size_t FoldersRecalled = 0;  // folders whose names it gave, not listed
  // Everything as the previous kept file has it, every entry of it used: that file stays,
  // unwritten (its bound of trust still holds for all of it).
  bool Unchanged = false;
};

// Why a run stopped before the database, which then stays as it was.
enum class RunStop : uint8_t {
  None,
  InputOutput,  // a folder or file could not be read: the share or the disk failed
  NoXmlFile,    // not one information file to take (an unmounted share looks so)
  Cancelled,    // Esc while the share did not answer
  TimedOut,     // the share did not answer within the deadline
};
struct RunStopRecord {
  RunStop Kind = RunStop::None;
  std::string Path;    // the folder or file that failed
  std::string Reason;  // the system's reason
  // The load had handed the commit to the database when it stopped: the table is the
  // old or the new one, as the next opening of the database will show.
  bool CommitHanded = false;
};

struct ConversionRun {
  ConversionInput Input;
  ScanCountersRecord ScanCounters;
  RunStopRecord Stop;                   // set by BuildStatementList or LoadDatabase
  std::string StatementFilePath;        // set by BuildStatementList
  std::string StatementFileReason;      // why STMT.TXT could not be made (the system's)
  std::vector<MovieRow> StatementList;  // one row per INSERT line of STMT.TXT, same order
  LoadResult Load;                      // set by LoadDatabase
  KeptReadsDraft Kept;
  // The run's plan, fixed once at its start (RunWorkers): its workers and the start
  // folder's file system, which decides how the walk lists and what a rerun trusts.
  int Workers = 0;
  std::string FileSystem;  // as the system names it ("ext4", "fuse.sshfs"); empty: unknown
  bool Network = false;
  // Movie folders that hold a media manager's .nfo file but no XML, while the NFO reading
  // is off: the run says once that it would read them.
  int32_t NfoOnlyFolders = 0;
  // The database was there when the scan ended (set by BuildStatementList): the load
  // then only opens it, so a share gone since cannot get a new one in its bare mount point.
  bool DatabaseFound = false;
};

// Scan, STMT.TXT and the rows. True when there is nothing to load: the scan stopped
// (run.Stop says why; a STMT.TXT begun is removed) or STMT.TXT cannot be created.
// Failures writing STMT.TXT throw IoError.
bool BuildStatementList(ConversionRun& run);
// The rows into StartPath + DatabaseName in one transaction; never throws, the
// outcome is run.Load (also returned), a failure also goes to the protocol. A share
// that stops answering under it ends it as it ends a scan (run.Stop says why), and the
// database keeps its previous table.
const LoadResult& LoadDatabase(ConversionRun& run);

// Asks check(path) on a worker: a share that does not answer holds the worker, not the
// caller, whose wait shows run.Input's notice and ends by Esc or the deadline as a
// scan's does. The answer, with path as check left it; nothing when the wait ended
// (run.Stop says why, path unchanged).
std::optional<bool> CheckOnWorker(ConversionRun& run, std::string& path,
                                  bool (*check)(std::string& path));

// ---- database loader
// Version of the SQLite library the loader runs on ("3.40.1").
std::string SqliteVersion();
