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
  std::string StatementFolder;  // STMT.TXT is made here; ends in a backslash
  // Each protocol line once, in order; the receiver puts it on disk at once, so a
  // run ended by a signal keeps it. Empty: no protocol.
  std::function<void(std::string_view line)> Protocol;
  // Empty: nobody watches.
  std::function<void(Progress, const ScanCountersRecord&)> Observer;
  // Threads that list folders and read files; 1: all on the calling thread; 0: chosen by
  // VORLASQL_THREADS and the start folder's file system. Results are the same for any.
  int Workers = 0;
};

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
  int64_t StartedNs = 0;  // when the run began, ns since 1970 UTC
  size_t Recalled = 0;    // files taken from the previous kept file, not read
};

struct ConversionRun {
  ConversionInput Input;
  ScanCountersRecord ScanCounters;
  std::string StatementFilePath;        // set by BuildStatementList
  std::string StatementFileReason;      // why STMT.TXT could not be made (the system's)
  std::vector<MovieRow> StatementList;  // one row per INSERT line of STMT.TXT, same order
  LoadResult Load;                      // set by LoadDatabase
  KeptReadsDraft Kept;
};

// Scan, STMT.TXT and the rows. True only when STMT.TXT cannot be created (then there
// is nothing to load). Write and read failures throw IoError.
bool BuildStatementList(ConversionRun& run);
// The rows into StartPath + DatabaseName in one transaction; never throws, the
// outcome is run.Load (also returned), a failure also goes to the protocol.
const LoadResult& LoadDatabase(ConversionRun& run);

// ---- database loader
// Version of the SQLite library the loader runs on ("3.40.1").
std::string SqliteVersion();
