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
#include "platform/platform.h"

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
};

struct ConversionRun {
  ConversionInput Input;
  ScanCountersRecord ScanCounters;
  RunStopRecord Stop;                   // set by BuildStatementList
  std::string StatementFilePath;        // set by BuildStatementList
  std::vector<MovieRow> StatementList;  // one row per INSERT line of STMT.TXT, same order
  LoadResult Load;                      // set by LoadDatabase
};

// Scan, STMT.TXT and the rows. True when there is nothing to load: the scan stopped
// (run.Stop says why; a STMT.TXT begun is removed) or STMT.TXT cannot be created.
// Failures writing STMT.TXT throw IoError.
bool BuildStatementList(ConversionRun& run);
// The rows into StartPath + DatabaseName in one transaction; never throws, the
// outcome is run.Load (also returned), a failure also goes to the protocol.
const LoadResult& LoadDatabase(ConversionRun& run);

// ---- folder scan
// A failure of a folder or file below the start folder: one that says "gone" is an
// input/output error when the start folder itself is no longer the one the scan began
// in (a share unmounted leaves its bare mount point).
struct StartFolderCheck {
  std::string Path;
  plat::FolderId Id;  // zeros: unknown, nothing to compare
};
plat::FileFailure CheckedFailure(plat::FileFailure failure, const StartFolderCheck& start);

struct FolderScan {
  std::vector<std::string> FolderList;   // sorted
  std::vector<std::string> XmlFileList;  // sorted
  // Last-write times (FILETIME, 0 = unknown) of XmlFileList's files, same order.
  std::vector<int64_t> XmlFileTimes;
  StartFolderCheck Start;  // the start folder as the scan found it
};
// Counts into run.ScanCounters; reports through run.Input. A folder gone or refused
// counts as one without XML; an input/output error sets run.Stop and ends the scan.
FolderScan ScanFolderTree(ConversionRun& run);



// ---- movie record: reading, extracting, the line, the row
// The file's lines joined (every CR and LF removed) into text, a buffer the caller
// keeps from file to file. A file with a UTF-16 byte-order mark is read as UTF-8, a
// UTF-8 one loses its mark. writeTime: the scan's last-write time, looked up when 0.
// False when the file cannot be opened (it yields no row); a failed read throws.
bool ReadMovieText(std::string_view xmlPath, std::string& text, int64_t& writeTime);

// The values as read from one file's text, before escaping.
struct XmlValues {
  std::string Genre, Year, Rating;
};
XmlValues ExtractXmlValues(std::string_view xmlText);
bool IsEmptyXml(std::string_view xmlText);
// An extracted value's real text for the database, as UTF-8: the predefined entities,
// character references and CDATA sections decoded, control characters (but tab)
// dropped. References XML does not define and a CDATA section that never closes stay
// as they stand.
std::string XmlValueText(std::string_view bytes);
std::string RatingFromText(std::string_view raw);

// One movie in the program's form (Folder as STMT.TXT shows it, " " for empty values
// of the folder, hash and stamp) and its folder's real name in UTF-8.
struct MovieRecord {
  std::string HashCode, Genre, Year, Rating, Folder, Timestamp;
  std::string RealFolder;
};
MovieRecord ExtractMovieRecord(const ConversionInput& input, std::string_view xmlPath,
                               std::string_view xmlText, int64_t writeTime);
std::string InsertLine(std::string_view table, const MovieRecord& record);
MovieRow MakeMovieRow(MovieRecord record);

// What one file gives, made from its path and text alone: the run takes it in order.
struct MovieEntry {
  std::string Line;  // STMT.TXT's INSERT line
  MovieRow Row;
  bool Empty = false;  // too little in the file: counted and logged
};
MovieEntry MakeMovieEntry(const ConversionInput& input, std::string_view xmlPath,
                          std::string_view xmlText, int64_t writeTime);

// Text helpers of the statement line.
std::string EscapeSqlText(std::string_view text);
std::string ToForwardSlashes(std::string_view text);
bool IsPlain8BitText(std::string_view text);
std::string Utf8Bytes(std::string_view text);
int64_t FileTimeToUnixSeconds(int64_t fileTime);
std::string Md5Hex(std::string_view bytes);  // upper-case hex
// A program-form relative folder ("Filme/Müller") as the file system's real name in
// UTF-8: each component kept when it is UTF-8 of a name without a Windows-1252
// form, else read as Windows-1252.
std::string RealFolderUtf8(std::string_view programForm);
// UTF-8 text as Windows-1252, '?' for characters without a form (protocol lines).
std::string Utf8ToCp1252Lossy(std::string_view utf8);

// ---- the SQL script: STMT.TXT and what the loader runs, from one definition
// One statement: its line in STMT.TXT, the text written there, and the text the
// loader runs for it (both Windows-1252).
struct ScriptStatement {
  int32_t Line;
  std::string FileText;
  std::string RunText;
};
// Drop, begin, create: lines 1 to 3, in file order.
std::array<ScriptStatement, 3> ScriptHead(std::string_view table);
// The loader runs the begin before the drop, so a failure anywhere keeps the old table.
inline constexpr std::array<size_t, 3> ScriptHeadRunOrder = {1, 0, 2};
// The INSERT of the k-th row (from 0) and the commit after n rows.
int32_t InsertLineNumber(size_t k);
ScriptStatement ScriptCommit(size_t rowCount);
// "INSERT into <table> Values ('v1',...,'v6');", each value escaped.
std::string InsertStatement(std::string_view table, const std::array<std::string, 6>& values);
// The same with six placeholders, for binding a row.
std::string InsertTemplate(std::string_view table);

// ---- database loader
// Version of the SQLite library the loader runs on ("3.40.1").
std::string SqliteVersion();
