// conversion_steps.h - the conversion's own steps, for its files and its tests: the folder
// scan, reading and taking apart one movie file, the statement lines and the SQL script.
// What the rest of the program sees is conversion.h: the input, the run and the calls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion.h"
#include "platform/platform.h"

// ---- folder scan
// A failure of a folder or file below the start folder: one that says "gone" is an
// input/output error when the start folder itself is no longer the one the scan began
// in (a share unmounted leaves its bare mount point).
struct StartFolderCheck {
  std::string Path;
  plat::FolderId Id;  // zeros: unknown, nothing to compare
};
plat::FileFailure CheckedFailure(plat::FileFailure failure, const StartFolderCheck& start);

struct FileStamp {
  uint64_t Size = 0;
  int64_t WriteNs = 0;   // last write, ns since 1970 UTC; 0: unknown
  int64_t ChangeNs = 0;  // POSIX status change, Windows creation; 0 where unknown
  uint64_t Volume = 0, Index = 0;  // the file's identity; zeros where unknown
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// What a file's text gave, read while its folder was listed (workers read the files the
// kept file cannot give right away, through the folder they have open).
struct XmlValues {
  std::string Genre, Year, Rating;
};
struct XmlRead {
  XmlValues Values;
  bool Empty = false;  // too little in the file
  bool Cut = false;    // the file went on past what was read
};
// XmlReads are kept packed side by side, a few bytes each beyond the values.
void AppendXmlRead(std::string& out, const XmlRead& read);
XmlRead XmlReadAt(std::string_view packed, uint64_t at);

// One movie information file the scan took: what its folder's listing told of it and
// where what it gave lies.
struct ScannedFile {
  std::string Path;
  // The name's bytes on the host, for a file whose program name a sibling shares (two
  // host spellings of one name): it is opened by them and never taken from the kept
  // file. None for every other file: nearly all, and the scan keeps a hundred thousand.
  std::unique_ptr<const std::string> TwinHostName;
  std::string_view HostName() const { return TwinHostName ? std::string_view(*TwinHostName) : std::string_view(); }
  int64_t WriteTime = 0;  // last write (FILETIME, 0 = unknown)
  // A file whose stamp is as at the last run need not be read again.
  FileStamp Stamp;
  // Where in the scan's XmlReads what it gave when it was read along with its listing
  // lies; kNotReadAlong where it was not (read when its turn comes, or taken from the
  // kept file).
  static constexpr uint64_t kNotReadAlong = UINT64_MAX;
  uint64_t ReadAt = kNotReadAlong;
  // Its entry in the kept file, where the scan looked it up (FolderScan::KeptLookedUp).
  uint32_t Kept = UINT32_MAX;
};

struct FolderScan {
  std::vector<std::string> FolderList;  // sorted
  std::vector<ScannedFile> Files;       // sorted by path
  std::string XmlReads;
  // Whether the scan looked each file up in the kept file (ScannedFile::Kept).
  bool KeptLookedUp = false;
  // The folders' part of the kept file: each folder's stamp and the names its listing
  // kept, for the next run to spare listings (conversion/kept_reads.h).
  std::string KeptFolders;
  size_t KeptFolderCount = 0;
  StartFolderCheck Start;  // the start folder as the scan found it
};
struct KeptReads;
// Counts into run.ScanCounters; reports through run.Input. A folder gone or refused
// counts as one without XML; an input/output error sets run.Stop and ends the scan.
// With readAlong, the files the kept file (when given) cannot give are read with their
// folder's listing.
FolderScan ScanFolderTree(ConversionRun& run, bool readAlong = false,
                          std::shared_ptr<const KeptReads> kept = {});

// ---- movie record: reading, extracting, the line, the row
// The file's lines joined (every CR and LF removed) into text, a buffer the caller
// keeps from file to file. A file with a UTF-16 byte-order mark is read as UTF-8, a
// UTF-8 one loses its mark. writeTime: the scan's last-write time, looked up when 0.
// False when the file cannot be opened (it yields no row); a failed read throws.
// Only the file's first 4 MiB are read; cut (when given) tells whether there was more.
// hostName: the file's own bytes on the host, where its program name has more than one
// file (ScannedFile::TwinHostName).
bool ReadMovieText(std::string_view xmlPath, std::string& text, int64_t& writeTime,
                   bool* cut = nullptr, std::string_view hostName = {});

// The first bytes of a movie file that are read; a longer file is cut there.
inline constexpr size_t kMovieTextLimit = 4u << 20;
// A file's bytes as its text: a UTF-16 file as UTF-8, a UTF-8 mark dropped, every CR and
// LF removed.
void CleanMovieText(std::string& text);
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
// The same from the values a file's text gave.
MovieRecord MovieRecordFrom(const ConversionInput& input, std::string_view xmlPath,
                            XmlValues values, int64_t writeTime);
std::string InsertLine(std::string_view table, const MovieRecord& record);
MovieRow MakeMovieRow(MovieRecord record);

// What one file gives, made from its path and text alone: the run takes it in order.
struct MovieEntry {
  std::string Line;  // STMT.TXT's INSERT line
  MovieRow Row;
  bool Empty = false;  // too little in the file: counted and logged
  bool Cut = false;    // the file went on past what was read: logged
  XmlValues Values;    // what the text gave, as extracted
};
MovieEntry MakeMovieEntry(const ConversionInput& input, std::string_view xmlPath,
                          std::string_view xmlText, int64_t writeTime);
// The same from what the text gave.
MovieEntry MakeMovieEntry(const ConversionInput& input, std::string_view xmlPath,
                          XmlValues values, bool empty, int64_t writeTime);

// Text helpers of the statement line. EscapeSqlText writes an empty value as a blank;
// QuotesDoubled changes nothing else.
std::string EscapeSqlText(std::string_view text);
std::string QuotesDoubled(std::string_view text);
std::string ToForwardSlashes(std::string_view text);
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
// The same with every value as it is (an empty one stays empty), for a table read back.
std::string ExactInsertStatement(std::string_view table, const std::array<std::string, 6>& values);
// The same with six placeholders, for binding a row.
std::string InsertTemplate(std::string_view table);
