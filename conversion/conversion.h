// conversion.h - turning a movie folder tree into the player's catalogue table.
//
// Owns the scan state (FolderList, XmlFileList, ScanCounters), the open statement
// file STMT.TXT, StatementList (one database row per movie, in STMT.TXT order) and
// the loader's CurrentStatement. Writes to the protocol file through ProtocolFile,
// which the driver points at its open Protokoll.TXT (null: no protocol lines).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"

// ---- shared state
struct ScanCountersRecord {
  int32_t FolderCount = 0;       // folders below the start path
  int32_t XmlFileCount = 0;      // movie XML files taken into XmlFileList
  int32_t EmptyXmlCount = 0;     // XML files with too little in them
  int32_t EmptyFolderCount = 0;  // folders without any *.XML entry
};
extern ScanCountersRecord ScanCounters;

// Set by the driver while Protokoll.TXT is open.
extern TextFile* ProtocolFile;

extern std::vector<std::string> FolderList;   // sorted after a scan
extern std::vector<std::string> XmlFileList;  // sorted after a scan
// Last-write times (FILETIME, 0 = unknown) of XmlFileList's files, same order.
extern std::vector<int64_t> XmlFileTimes;

// What the database receives for one movie: the six column values as UTF-8, each
// the real text (never folded), in column order HashCode, Genre, Year, Rating,
// Folder, Timestamp. The loader binds them to "INSERT into <Table> Values (...)".
struct MovieRow {
  std::array<std::string, 6> values;
};
extern std::vector<MovieRow> StatementList;

extern std::string StatementFilePath;  // ProgramFolder + "STMT.TXT"
extern TextFile StatementFile;         // open while BuildStatementList runs

// The statement the loader ran last (Windows-1252); after a failure the failing one.
extern std::string CurrentStatement;

// ---- folder scan
void ScanFolderTree(std::string_view startPath);
void ListSubfolders(std::string_view folder);
void CollectXmlFiles(std::string_view folder);

// ---- movie record
struct MovieRecord {
  std::string HashCode, Genre, Year, Rating, Folder, Timestamp;
};
// The values as read from one file's text (line ends removed), before escaping.
struct XmlValues {
  std::string Genre, Year, Rating;
};
XmlValues ExtractXmlValues(std::string_view xmlText);
bool IsEmptyXml(std::string_view xmlText);
std::string RatingFromText(std::string_view raw);

// Reads one XML file and appends its INSERT line to StatementFile and its row to
// StatementList; nothing when the file cannot be opened. knownWriteTime: the
// file's last-write time from the scan (0: look it up).
void ExtractMovieRecord(std::string_view startPath, std::string_view xmlPath,
                        int64_t knownWriteTime = 0);

// Text helpers of the statement line.
std::string EscapeSqlText(std::string_view text);
std::string ToForwardSlashes(std::string_view text);
bool IsPlain8BitText(std::string_view text);
std::string Utf8To8Bit(std::string_view text);
std::string Utf8Bytes(std::string_view text);
int64_t FileTimeToUnixSeconds(int64_t fileTime);
std::string Md5Hex(std::string_view bytes);  // upper-case hex
// A program-form relative folder ("Filme/Müller") as the file system's real name in
// UTF-8: each component kept when it is UTF-8 of a name without a Windows-1252
// form, else read as Windows-1252.
std::string RealFolderUtf8(std::string_view programForm);
// UTF-8 text as Windows-1252, '?' for characters without a form (protocol lines).
std::string Utf8ToCp1252Lossy(std::string_view utf8);

// ---- statement list and file
// True only when STMT.TXT cannot be created. Write failures throw IoError.
bool BuildStatementList(std::string_view startPath);
bool CheckStartPath(std::string& startPath);

// ---- database loader
struct LoadResult {
  int32_t LineNumber = 0;  // line of STMT.TXT that failed; 0: database not opened
  std::string ErrorText;   // empty on success
};
LoadResult LoadDatabase(std::string_view startPath, std::string_view databaseName,
                        std::string_view table);
// Version of the SQLite library the loader runs on ("3.40.1").
std::string SqliteVersion();
