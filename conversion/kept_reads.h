// kept_reads.h - the kept file: what each movie information file gave at the last
// successful run, beside STMT.TXT, so a rebuild reads again only the files that changed.
//
// An entry is keyed by the file's path below the start folder and checked by what the
// listing tells (size, last-write time to the nanosecond, identity, change time); the
// rows, lines and counters made from it are those a read would make. The file belongs
// to one start folder, table, FolderAsUtf8 setting and program version; any doubt
// (another binding, a short or damaged file, VORLASQL_FULL_READ) means reading everything.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_steps.h"
#include "conversion/rerun_trust.h"

namespace plat {
struct DirEntry;
}

inline constexpr std::string_view kKeptReadsName = "XMLSTAND.DAT";
// A file changed again within its time stamp's granule after it was read shows the
// same stamp. Granules reach a second (ext4 with small inodes); entries written or
// changed less than this before the run began are read again.
inline constexpr int64_t kTrustMarginNs = 5'000'000'000;

FileStamp StampOf(const plat::DirEntry& entry);

// The previous run's entries and what this run notes for the next one.
struct KeptReads {
  // An entry of the previous file: its path, and its record in file (the stamp, the
  // empty flag and the values, as they are written).
  struct Old {
    uint32_t pathAt, pathLength;  // in paths
    uint32_t recordAt, recordLength;
    uint32_t rank;  // its place in the previous run's order
  };
  std::string file;   // the previous kept file
  std::string paths;  // its paths, written out
  std::vector<Old> old;  // sorted by path
  // The same for folders (their stamps and names), apart: the walk alone needs them.
  struct FolderPart {
    std::string file;  // the previous file; its folders' part at `at`, records counted from there
    size_t at = 0, size = 0;
    std::string paths;
    std::vector<Old> old;
  } folders;
  bool foldersAsBefore = false;  // this run's folders' part is the previous one, all of it used
  // The previous run sorted by the collation this one sorts by: its order holds for every
  // path it had, and a rerun need not sort anew.
  bool orderKnown = false;
  int64_t trustedBefore = 0;  // entries written or changed later are read again
  StampTrust trust;           // what the start folder's file system shows of a change
  // What file k of the scan gave this run, written by the one job that takes file k:
  // the index of the old entry it was taken from, or its record as read.
  static constexpr uint32_t kNotRecalled = UINT32_MAX;
  struct Noted {
    uint32_t recalled = kNotRecalled;
    std::string record;  // empty: no row
  };
  std::vector<Noted> noted;
};

// The kept file of the run's start folder and settings, or nothing to recall from; called
// before the scan, which reads files already (the run's start for the trust rule).
KeptReads LoadKeptReads(ConversionRun& run);
// Readies the loaded entries for the scan's files.
void PrepareRecall(KeptReads& kept, const FolderScan& scan);
// Whether the kept file may give the file at path, listed with stamp: the trust rule
// (conversion/rerun_trust.h) finds its entry's stamp as it is.
bool MayRecall(const KeptReads& kept, const ConversionInput& input, std::string_view path,
               const FileStamp& stamp);

// Folders: a folder whose stamp (from its parent's listing) is as at the last run need
// not be listed: no name in it changed. Its files are still asked for one by one.
// The record of a folder for the next run: its stamp and the names its listing kept.
void AppendFolderRecord(std::string& out, const FileStamp& stamp,
                        const std::vector<plat::DirEntry>& entries);
// The folders' part of the kept file: records[i] (empty: none) of folders[i], in the
// scan's order; count: how many of them may spare a listing.
std::string KeptFolders(std::string_view start, const std::vector<std::string>& folders,
                        const std::vector<std::string_view>& records, size_t& count);
// Takes the scan's folders' part into the run's draft once the walk is over, and gives
// back what the walk alone needed of the previous file.
void DraftKeptFolders(ConversionRun& run, KeptReads& kept, std::string&& part, size_t count);
// The names the folder's listing kept at the last run, when its stamp is trusted and as
// then (size and times: a share mounted anew numbers its folders anew, and a folder put
// in another's place shows a new change time where the system keeps one); index: the
// folder's entry (FindKept); views into kept.folders.
bool RecallNames(const KeptReads& kept, const ConversionInput& input, uint32_t index,
                 const FileStamp& stamp, std::vector<std::string_view>& names);

// The previous file's entry of a file (folder: of a folder) at path, as an index into
// kept.old (kept.folders.old); kNotKept when it has none.
inline constexpr uint32_t kNotKept = UINT32_MAX;
uint32_t FindKept(const KeptReads& kept, const ConversionInput& input, std::string_view path,
                  bool folder);
// That entry's place in the previous run's sorted order, when orderKnown; kNoRank
// otherwise. Paths the kept file ranks all come in that order again, whichever of them
// are left.
inline constexpr uint32_t kNoRank = UINT32_MAX;
uint32_t KeptRank(const KeptReads& kept, uint32_t index, bool folder);
// The record of a folder kept for its place in the order alone: its listing is never
// spared (a folder of many names, or one whose listing left something out).
std::string_view OrderOnlyFolderRecord();

// This run's entries, for KeepReads once the load succeeded.
void DraftKeptReads(ConversionRun& run, const FolderScan& scan, KeptReads&& kept);
// The kept file but its end, made while the load runs (nothing when there is nothing
// to write): the end waits for the database's time.
struct KeptFileBody {
  std::string content;
  std::string sum;  // of content
};
KeptFileBody PrepareKeptFile(const ConversionRun& run);
// Writes the kept file whole, in place of the old one. A failure leaves the old one,
// which stays sound: its entries are checked against the files at every use.
// databaseNs: the database's last-write time after the load (0: unknown), which tells the
// start folder's clock.
void KeepReads(const ConversionRun& run, KeptFileBody&& body, int64_t databaseNs);

// ---- details
// The entry from the kept file when file k is as it was then (and noted so).
std::optional<MovieEntry> RecallEntry(KeptReads& kept, const ConversionInput& input,
                                      const FolderScan& scan, size_t k);
void NoteRead(KeptReads& kept, const FolderScan& scan, size_t k, const MovieEntry& entry);
