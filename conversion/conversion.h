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
  // A preview: the run reads as usual but writes nothing (no STMT.TXT; the caller makes
  // no load and keeps no file).
  bool DryRun = false;
  // Asked about every 50 ms while the run waits for its workers or takes their
  // results; true ends the run (RunStop::Cancelled, Reason as given). Empty: nobody asks.
  std::function<bool(std::string& reason)> StopAsked = nullptr;
  // How far the reading is: files taken so far of how many (0: not known). While the scan
  // still looks (reading false) "of" is the previous run's count, then the scan's.
  std::function<void(bool reading, int32_t taken, int32_t of)> Reading = nullptr;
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

// The table the load replaces, as the run found it before the load (ReadPreviousTable).
struct PreviousTableRecord {
  // None: no such table (or no database); Other: a table of that name whose columns are
  // not the catalogue's six TEXT columns, counted as none.
  enum class Shape : uint8_t { None, Other, Catalogue };
  Shape Found = Shape::None;
  std::vector<MovieRow> Rows;
  std::string ErrorText;  // the database could not be read ("SQLite Error 5 - ...")
};

struct ConversionRun {
  ConversionInput Input;
  PreviousTableRecord Previous;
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

// The previous table of StartPath + DatabaseName, read on a worker without writing (a
// missing database stays missing) into run.Previous. False when the wait ended (run.Stop
// says why).
bool ReadPreviousTable(ConversionRun& run);
// A previous table that could not be read, as the load's failure at its drop line, where
// it would begin to replace it; the load is not run.
LoadResult UnreadTableResult(const ConversionRun& run);

// ---- what a load changes in the catalogue, movie by movie (by HashCode)
struct MovieChange {
  enum class Kind : uint8_t { Added, Removed, Changed };
  Kind What;
  std::string Folder;  // the row's Folder value (UTF-8)
  // Changed: the columns that differ, "Genre: Drama -> Drama/Krimi, Year: 1999 -> 2000" (UTF-8).
  std::string Detail;
};
struct CatalogueChange {
  int32_t Added = 0, Removed = 0, Changed = 0;
  std::vector<MovieChange> Movies;  // the added, the removed, the changed, each in table order
};
// A movie is added when its hash was not there, removed when it is gone and changed when
// Genre, Year or Rating differ; a new Timestamp alone is no change.
CatalogueChange CompareCatalogues(const std::vector<MovieRow>& before,
                                  const std::vector<MovieRow>& after);
// The load would take away more than a tenth of the previous movies, and at least 5.
bool RemovesTooMany(const CatalogueChange& change, size_t previousCount);

// VORHER.TXT beside STMT.TXT: the previous table as a script in STMT.TXT's form that
// the sqlite3 shell runs to put it back. Its values are the database's UTF-8 bytes, as
// they stood, for the shell reads the script as UTF-8.
inline constexpr std::string_view kPreviousTableName = "VORHER.TXT";
std::string PreviousTableScript(std::string_view table, const std::vector<MovieRow>& rows);
// Writes it whole, in place of the old one; false with the system's reason.
bool KeepPreviousTable(const ConversionRun& run, std::string& path, std::string& reason);

// ---- database loader
// Version of the SQLite library the loader runs on ("3.40.1").
std::string SqliteVersion();
