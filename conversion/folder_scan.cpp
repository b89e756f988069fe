// The folder scan: the tree below the start path walked level by level, every folder
// and every movie XML file listed, both lists sorted the way the user's system sorts
// names, every counter change and every folder's step told to the observer.
#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/path_helpers.h"
#include "base/texts.h"
#include "conversion/conversion_steps.h"
#include "conversion/folder_listing.h"
#include "conversion/kept_reads.h"
#include "conversion/nfo_reading.h"
#include "conversion/run_report.h"
#include "conversion/share_wait.h"
#include "conversion/worker_pool.h"
#include "platform/platform.h"
#include "base/short_text.h"

namespace {

// The physical folders a walk has taken, in one block of slots: a hundred thousand
// folders would be as many blocks of a node-based set, and its rehashing, on the thread
// that hands out the walk's jobs.
class FolderIdSet {
 public:
  // False when id was there already. The empty identity is never asked for.
  bool Insert(const plat::FolderId& id) {
    if ((size_ + 1) * 2 > slots_.size()) Grow(std::max<size_t>(64, slots_.size() * 2));
    if (!Place(slots_, id)) return false;
    ++size_;
    return true;
  }
  void Reserve(size_t count) {
    if (count * 2 > slots_.size()) Grow(std::bit_ceil(count * 2));
  }
  void Clear() {
    std::vector<plat::FolderId>().swap(slots_);
    size_ = 0;
  }

 private:
  static bool Place(std::vector<plat::FolderId>& slots, const plat::FolderId& id) {
    const size_t mask = slots.size() - 1;
    uint64_t h = (id.volume * 0x9E3779B97F4A7C15ULL) ^ id.index;
    h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ULL;
    for (size_t i = static_cast<size_t>(h ^ (h >> 29)) & mask;; i = (i + 1) & mask) {
      if (slots[i] == id) return false;
      if (slots[i] == plat::FolderId{}) {
        slots[i] = id;
        return true;
      }
    }
  }
  void Grow(size_t slots) {
    std::vector<plat::FolderId> grown(slots);
    for (const plat::FolderId& id : slots_)
      if (id != plat::FolderId{}) Place(grown, id);
    slots_.swap(grown);
  }

  std::vector<plat::FolderId> slots_;  // a power of two of them, at most half taken
  size_t size_ = 0;
};

// A subfolder described by its parent's listing from the names the kept file knows, or
// listed by it (one that holds no folder), as its own listing would have been ("." and
// ".." aside, which the walk passes over): the walk then needs no job for it.
struct Described {
  std::string name;
  std::vector<plat::DirEntry> entries;
  uint32_t rank = kNoRank;
  std::vector<uint32_t> kept;
  bool listed = false;  // listed, its files read along; else described
  bool onlyFiles = true;
  std::string reads;
  std::vector<std::pair<std::string, uint64_t>> readAt;
};

// One folder of the walk: its path, what its parent's listing showed of it and, once
// listed, where its information files lie in the walk's list of them, so collecting
// them needs no second listing. Its files are in that list one after the other, not in a
// block of their own: a hundred thousand folders would be as many blocks taken and given
// back.
struct WalkedFolder {
  std::string path;
  bool listed = false;
  plat::FileFailure failure;  // why it could not be listed
  uint32_t firstXml = 0, xmlCount = 0;  // in the walk's xml lists
  FileStamp stamp;               // as its parent's listing showed it; zeros for the start
  uint32_t recordAt = 0, recordLength = 0;  // in the walk's folder records
  uint32_t rank = kNoRank;     // its place in the last run's order
  std::unique_ptr<Described> described;  // by its parent's listing, until the walk takes it
};

// An information file a folder's listing showed: the file as the scan takes it (its
// path the name alone until it is collected) and what decides whether it is taken.
struct ListedFile {
  ScannedFile file;
  uint32_t attributes = 0;
};

// What the walk's workers read along with a listing: every movie file but those the
// kept file may give. Owned by the jobs, which may outlive a run that gave up on them.
struct ReadPlan {
  ConversionInput input;  // without its callbacks
  std::shared_ptr<const KeptReads> kept;
  // Whether a listing describes or lists its subfolders itself where it can, one after
  // the other: on a local disk. On a share each name costs a round trip, and the
  // subfolders' own jobs ask theirs side by side.
  bool describeBelow = false;
};

// One folder's entries, as a worker fetches them.
struct Listing {
  bool listed = false;
  std::vector<plat::DirEntry> entries;
  plat::FileFailure failure;  // why it was not listed
  std::string failedPath;     // the folder that failed: this one or a subfolder
  plat::FolderId self;        // the start folder's identity, asked by its listing only
  bool onlyFiles = false;     // what was left out stays out while no name changes
  bool recalled = false;      // the names came from the kept file, the folder was not read
  // What files read along gave, packed, and where each name's lies; a listing tried
  // again may give a name twice, the last one counts.
  std::string reads;
  std::vector<std::pair<std::string, uint64_t>> readAt;
  // Asked here so the main thread need not: the folder's place in the last run's order,
  // and each entry's in the kept file (same order; empty when there is none).
  uint32_t rank = kNoRank;
  std::vector<uint32_t> kept;
  // Subfolders described or listed by this listing, in name order.
  std::vector<Described> below;
};

// What a listing keeps while it describes or lists a subfolder.
struct Below {
  uint32_t kept = kNotKept;  // the subfolder's entry in the kept file
  std::string base;          // its path
  Described listing;         // what its listing gives so far
  ReadAlong along;     // its files read along
};

// One walk of the tree: the folders found so far and what makes membership fast.
struct Walk {
  explicit Walk(ConversionRun& r) : run(r) {}
  ConversionRun& run;
  std::vector<WalkedFolder> folders;
  // Membership without regard to case: a hash of the upper-cased path to the entries
  // that have it (the texts themselves decide), and the physical folders already
  // taken, so a link back into the tree is not walked again. Whole paths count:
  // UpperShort stops at 80 characters, which would merge deep folders sharing a prefix.
  // POSIX asks names only for a folder without an identity, which is rare: there the
  // index is built when the first such folder comes after the start folder.
  std::unordered_multimap<uint64_t, uint32_t> index;
  bool indexed = plat::kWindows;
  FolderIdSet ids;
  std::vector<ListedFile> files;  // the information files of all folders, each folder's together
  std::string taking;  // the path of the folder whose listing is being taken
  std::vector<uint32_t> toList;  // the folders a worker lists, in order: all not described
  StartFolderCheck start;
  std::shared_ptr<const ReadPlan> plan;  // null: nothing read along
  std::string reads;                     // what the files read along gave, packed
  std::string records;                   // the folders' records for the kept file
};

uint64_t FolderHash(std::string_view path) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : path) h = (h ^ UpperCp1252(c)) * 0x100000001b3ULL;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

bool SameFolder(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && UpperCp1252(static_cast<unsigned char>(a[i])) !=
                            UpperCp1252(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Index of the folder equal to path without regard to case; -1 when none.
long FindFolder(const Walk& walk, std::string_view path, uint64_t hash) {
  auto [it, end] = walk.index.equal_range(hash);
  for (; it != end; ++it)
    if (SameFolder(walk.folders[it->second].path, path)) return static_cast<long>(it->second);
  return -1;
}

// Takes a folder into the list unless its physical folder is known (a link back into
// the tree) or, on Windows, its name. POSIX names that differ only in letter case are
// folders of their own; names decide there only for a folder without an identity. The
// identity comes from the worker that listed the folder's parent.
bool AddFolder(Walk& walk, std::string&& path, const plat::FolderId& id = {},
               const FileStamp& stamp = {}) {
  const bool haveId = id != plat::FolderId{};
  const bool byName = (plat::kWindows || !haveId) && !walk.folders.empty();
  if (byName && !walk.indexed) {
    for (size_t i = 0; i < walk.folders.size(); ++i)
      walk.index.emplace(FolderHash(walk.folders[i].path), static_cast<uint32_t>(i));
    walk.indexed = true;
  }
  const uint64_t hash = walk.indexed ? FolderHash(path) : 0;
  if (byName && FindFolder(walk, path, hash) >= 0) return false;
  if (haveId && !walk.ids.Insert(id)) return false;
  if (walk.indexed) walk.index.emplace(hash, static_cast<uint32_t>(walk.folders.size()));
  WalkedFolder& folder = walk.folders.emplace_back();
  folder.path = std::move(path);
  folder.stamp = stamp;
  return true;
}

// "*.XML" as Windows matches it: any name ending in ".xml", letter case ignored.
bool MatchesXmlPattern(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'x' && (ext[2] | 0x20) == 'm' &&
         (ext[3] | 0x20) == 'l';
}

bool MatchesNfoPattern(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'n' && (ext[2] | 0x20) == 'f' &&
         (ext[3] | 0x20) == 'o';
}

// What a listing keeps besides folders: the movie files, and the media managers' files,
// which a folder without XML may take.
bool MatchesInfoPattern(std::string_view name) {
  return MatchesXmlPattern(name) || MatchesNfoPattern(name);
}

// An .nfo file that a media manager writes for a movie: not a show's or a season's, not
// an episode's (a name with "S01E02" or "1x02" in it).
bool IsMovieNfoName(std::string_view name) {
  name.remove_prefix(std::min(name.size(), name.find_last_of("\\:") + 1));
  std::string stem(name.substr(0, name.size() - 4));
  for (char& c : stem) c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
  if (stem == "TVSHOW" || stem == "SEASON") return false;
  const auto digit = [&](size_t i) { return i < stem.size() && stem[i] >= '0' && stem[i] <= '9'; };
  for (size_t i = 0; i < stem.size(); ++i) {
    size_t j = i + 1;
    if (stem[i] == 'S' && digit(j)) {
      while (digit(j)) ++j;
      if (j < stem.size() && stem[j] == 'E' && digit(j + 1)) return false;
    }
    if (digit(i) && (i == 0 || !digit(i - 1))) {
      j = i;
      while (digit(j)) ++j;
      if (j - i <= 2 && j < stem.size() && stem[j] == 'X' && digit(j + 1) && digit(j + 2)) return false;
    }
  }
  return true;
}

// Whether the name without its extension is "VIEW" in any letter case; asked of every
// movie file more than once, so without a text made for it.
bool IsViewName(std::string_view name) {
  name.remove_prefix(std::min(name.size(), name.find_last_of("\\:") + 1));
  name = name.substr(0, name.rfind('.'));
  if (name.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (UpperCp1252(static_cast<unsigned char>(name[i])) != "VIEW"[i]) return false;
  return true;
}

// A listed *.XML entry that is a movie's file: no folder, nothing hidden, no VIEW.XML.
bool IsMovieFile(uint32_t attributes, std::string_view name) {
  return (attributes & (plat::AttrDirectory | plat::AttrSystem | plat::AttrHidden)) == 0 &&
         !IsViewName(name);
}
bool IsMovieFile(const plat::DirEntry& e) { return IsMovieFile(e.attributes, e.name); }

// A file the walk may read along: a movie XML file, or with the NFO reading a movie's .nfo
// file (one a folder with XML leaves out is read for nothing, and is rare).
bool IsInformationFile(const plat::DirEntry& e, bool readNfo) {
  if (!IsMovieFile(e)) return false;
  return MatchesXmlPattern(e.name) || (readNfo && MatchesNfoPattern(e.name) && IsMovieNfoName(e.name));
}

bool IsSubfolder(const plat::DirEntry& e) {
  return (e.attributes & plat::AttrDirectory) != 0 &&
         (e.attributes & (plat::AttrHidden | plat::AttrSystem)) == 0 && e.name != "." &&
         e.name != "..";
}

// Each listed movie file's entry in the kept file, looked up once here, on a worker.
void FindKeptFiles(const std::string& base, const ReadPlan& plan,
                   const std::vector<plat::DirEntry>& entries, std::vector<uint32_t>& kept) {
  if (!plan.kept || plan.kept->old.empty()) return;
  thread_local std::string path;
  kept.reserve(entries.size());
  for (const plat::DirEntry& e : entries) {
    uint32_t index = kNotKept;
    if (IsInformationFile(e, plan.input.ReadNfo))
      index = FindKept(*plan.kept, plan.input, path.assign(base).append(e.name), false);
    kept.push_back(index);
  }
}

// A folder of more names is listed even when they are known: on a share each name asked
// for costs a round trip, one after the other, where a listing brings all their data in
// a few.
constexpr size_t kNamesAskedAtMost = 4;

// The names the kept file gives for a folder (index: its entry there), when its stamp is
// as it was and they are few enough to be asked for one by one.
bool KnownNames(const ReadPlan& plan, uint32_t index, const FileStamp& stamp,
                std::vector<std::string_view>& names) {
  return plan.kept && RecallNames(*plan.kept, plan.input, index, stamp, names) &&
         names.size() <= kNamesAskedAtMost;
}

// The file's text taken apart on the worker that read it: only the values stay, packed
// into reads, each name's place in readAt.
ReadAlong FilesAlong(const std::string& base, const ReadPlan& plan, std::string& reads,
                           std::vector<std::pair<std::string, uint64_t>>& readAt) {
  ReadAlong along;
  along.limit = kMovieTextLimit;
  along.want = [&](const plat::DirEntry& e) {
    if (!IsInformationFile(e, plan.input.ReadNfo)) return false;
    if (!plan.kept) return true;
    thread_local std::string path;  // no block per file on a hot path
    path.assign(base).append(e.name);
    return !MayRecall(*plan.kept, plan.input, path, StampOf(e));
  };
  along.took = [&](const plat::DirEntry& e, std::string_view bytes, bool longer) {
    thread_local std::string text;
    if (text.capacity() > (1u << 20)) std::string().swap(text);
    text.assign(bytes);
    CleanMovieText(text);
    readAt.emplace_back(e.name, reads.size());
    AppendXmlRead(reads, XmlRead{ExtractXmlValues(text, plan.input.ReadNfo), IsEmptyXml(text), longer});
  };
  return along;
}

// The same for a listing, which with the few workers of a local disk also describes or
// lists its subfolders where it can, so they need no job of their own.
ReadAlong ReadAlongFor(const std::string& base, const ReadPlan& plan, Listing& listing,
                             Below& below) {
  ReadAlong along = FilesAlong(base, plan, listing.reads, listing.readAt);
  if (!plan.describeBelow) return along;
  // Without a kept file every file is read and every movie folder listed.
  along.opensFirst = !plan.kept || plan.kept->old.empty();
  // The subfolder's entry in the kept file and its place in the order.
  const auto enter = [&](const plat::DirEntry& e) {
    below.base.assign(base).append(e.name).append(1, '\\');
    below.kept = plan.kept ? FindKept(*plan.kept, plan.input, below.base, true) : kNotKept;
    below.listing = {};
    below.listing.name = e.name;
    below.listing.rank = plan.kept ? KeptRank(*plan.kept, below.kept, true) : kNoRank;
  };
  const auto take = [&](std::vector<plat::DirEntry>&& entries) {
    Described& sub = listing.below.emplace_back(std::move(below.listing));
    sub.entries = std::move(entries);
    FindKeptFiles(below.base, plan, sub.entries, sub.kept);
  };
  if (plan.kept) {
    along.names = [&, enter](const plat::DirEntry& e, std::vector<std::string_view>& names) {
      enter(e);
      return KnownNames(plan, below.kept, StampOf(e), names);
    };
    along.described = [take](const plat::DirEntry&, std::vector<plat::DirEntry>&& entries) {
      take(std::move(entries));
    };
  }
  along.below = [&, enter](const plat::DirEntry& e) -> const ReadAlong* {
    if (!IsSubfolder(e)) return nullptr;  // the walk does not go there
    enter(e);
    below.along = FilesAlong(below.base, plan, below.listing.reads, below.listing.readAt);
    // A folder the kept file does not know: its files are all read.
    below.along.opensFirst = below.kept == kNotKept;
    return &below.along;
  };
  along.listed = [&, take](const plat::DirEntry&, std::vector<plat::DirEntry>&& entries,
                           bool onlyFiles) {
    below.listing.listed = true;
    below.listing.onlyFiles = onlyFiles;
    take(std::move(entries));
  };
  return along;
}

// The folder's entries without reading it, when the kept file has its names (at index)
// and the folder's stamp is as it was then.
bool RecallListing(const std::string& base, const FileStamp& stamp, const ReadPlan& plan,
                   uint32_t index, Listing& listing) {
  if (!plan.kept) return false;
  thread_local std::vector<std::string_view> names;
  if (!KnownNames(plan, index, stamp, names) ||
      !DescribeListed(base, names, MatchesInfoPattern, listing.entries))
    return false;
  listing.listed = listing.onlyFiles = listing.recalled = true;
  return true;
}

Listing ListEntries(const std::string& base, const StartFolderCheck& start, bool isStart,
                    const ReadPlan* plan, const FileStamp& stamp) {
  Listing listing;
  listing.failedPath = base;
  if (isStart && !plat::GetFolderId(base, listing.self) &&
      plat::LastFileFailure().kind == plat::FailKind::InputOutput) {
    listing.failure = plat::LastFileFailure();
    return listing;
  }
  // A folder gone or refused simply has no subfolders.
  // The folder's entry in the kept file, looked up once: for its names and its place.
  const uint32_t kept = plan && plan->kept && !isStart
                            ? FindKept(*plan->kept, plan->input, base, true)
                            : kNotKept;
  ReadAlong along;
  Below below;
  if (!isStart && plan && RecallListing(base, stamp, *plan, kept, listing)) {
    // Its files are asked for one by one already; those changed are read at their turn.
  } else {
    if (plan) along = ReadAlongFor(base, *plan, listing, below);
    listing.listed = ListWalkFolder(base, MatchesInfoPattern, listing.entries,
                                    plan ? &along : nullptr, listing.onlyFiles);
  }
  if (plan && plan->kept) listing.rank = KeptRank(*plan->kept, kept, true);
  if (!listing.listed) {
    listing.reads.clear();
    listing.readAt.clear();
    listing.below.clear();
    listing.failure = CheckedFailure(plat::LastFileFailure(), start);
    return listing;
  }
  if (plan) FindKeptFiles(base, *plan, listing.entries, listing.kept);
  // In name order, as the entries; a listing tried again may describe a folder twice,
  // the last one counts.
  std::stable_sort(listing.below.begin(), listing.below.end(),
                   [](const Described& a, const Described& b) { return a.name < b.name; });
  auto last = std::unique(listing.below.rbegin(), listing.below.rend(),
                          [](const Described& a, const Described& b) { return a.name == b.name; });
  listing.below.erase(listing.below.begin(), last.base());
  // Where the listing gives no identities, the worker asks for them, so the main thread
  // waits on no file system call. A subfolder gone meanwhile is taken by its name.
  for (plat::DirEntry& e : listing.entries) {
    if (!IsSubfolder(e) || e.folder != plat::FolderId{}) continue;
    const std::string sub = base + e.name + '\\';
    if (plat::GetFolderId(sub, e.folder)) continue;
    plat::FileFailure failure = CheckedFailure(plat::LastFileFailure(), start);
    if (failure.kind != plat::FailKind::InputOutput) continue;
    listing.listed = false;
    listing.failure = std::move(failure);
    listing.failedPath = sub;
    return listing;
  }
  return listing;
}

Listing DescribedListing(Described&& described) {
  Listing listing;
  listing.listed = true;
  listing.onlyFiles = described.onlyFiles;
  listing.recalled = !described.listed;
  listing.reads = std::move(described.reads);
  listing.readAt = std::move(described.readAt);
  listing.entries = std::move(described.entries);
  listing.rank = described.rank;
  listing.kept = std::move(described.kept);
  return listing;
}

// False when the listing failed with an input/output error: the scan stops there.
bool TakeListing(Walk& walk, size_t index, Listing&& listing) {
  if (listing.failure.kind == plat::FailKind::InputOutput) {
    walk.run.Stop = {RunStop::InputOutput, listing.failedPath, listing.failure.reason};
    return false;
  }
  if (index == 0) {
    walk.start = {walk.folders[0].path, listing.self};
    if (listing.self != plat::FolderId{}) walk.ids.Insert(listing.self);
  }
  std::string& base = walk.taking;  // the walk's list may grow meanwhile
  base = walk.folders[index].path;
  ScanCountersRecord& counters = walk.run.ScanCounters;
  if (listing.recalled) ++walk.run.Kept.FoldersRecalled;
  // What the next run needs to spare this folder's listing; the start folder is always
  // listed, and a folder whose time is unknown never spared.
  WalkedFolder& walked = walk.folders[index];
  const auto isDot = [](const plat::DirEntry& e) { return e.name == "." || e.name == ".."; };
  const auto names = [&] {
    return listing.entries.size() -
           std::count_if(listing.entries.begin(), listing.entries.end(), isDot);
  };
  if (walk.plan && index != 0 && listing.listed && listing.onlyFiles && walked.stamp.WriteNs != 0 &&
      names() <= kNamesAskedAtMost) {
    const size_t at = walk.records.size();
    AppendFolderRecord(walk.records, walked.stamp, listing.entries);
    walked.recordAt = static_cast<uint32_t>(at);
    walked.recordLength = static_cast<uint32_t>(walk.records.size() - at);
  }
  const size_t firstXml = walk.files.size();
  const uint64_t readsAt = walk.reads.size();
  walk.reads += listing.reads;
  // What was read along, by name, the last read of a name counting: looked up per entry
  // in one pass, as both come sorted by name (a wide folder holds thousands).
  std::stable_sort(listing.readAt.begin(), listing.readAt.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  auto read = listing.readAt.begin();
  std::string path;
  auto below = listing.below.begin();
  std::vector<plat::DirEntry>& entries = listing.entries;
  bool twinOfLast = false;  // names are moved on: the last one's likeness is kept here
  for (size_t j = 0; j < entries.size(); ++j) {
    plat::DirEntry& e = entries[j];
    if (IsSubfolder(e)) {
      path.reserve(base.size() + e.name.size() + 1);
      path.assign(base).append(e.name).append(1, '\\');
      if (AddFolder(walk, std::move(path), e.folder, StampOf(e))) {
        while (below != listing.below.end() && below->name < e.name) ++below;
        if (below != listing.below.end() && below->name == e.name)
          walk.folders.back().described = std::make_unique<Described>(std::move(*below));
        else
          walk.toList.push_back(static_cast<uint32_t>(walk.folders.size() - 1));
        ++counters.FolderCount;
        Report(walk.run, Progress::FolderFound);
      }
      path.clear();
    }
    if (MatchesInfoPattern(e.name)) {
      while (read != listing.readAt.end() && read->first < e.name) ++read;
      ListedFile& listed = walk.files.emplace_back();
      ScannedFile& file = listed.file;
      for (; read != listing.readAt.end() && read->first == e.name; ++read) file.ReadAt = readsAt + read->second;
      file.Kept = j < listing.kept.size() ? listing.kept[j] : kNotKept;
      // Two host spellings of one name, side by side in the sorted listing.
      const bool twinOfNext = j + 1 < entries.size() && entries[j + 1].name == e.name;
      if (std::exchange(twinOfLast, twinOfNext) || twinOfNext) {
        // What was read along goes by name, which both share: each is read by its own.
        file.TwinHostName = std::make_unique<const std::string>(e.hostName.empty() ? e.name : e.hostName);
        file.ReadAt = ScannedFile::kNotReadAlong;
      }
      file.WriteTime = e.lastWriteTime;
      file.Stamp = StampOf(e);
      file.Path = std::move(e.name);
      listed.attributes = e.attributes;
    }
  }
  WalkedFolder& done = walk.folders[index];  // the walk's list may have grown meanwhile
  done.listed = listing.listed;
  done.failure = std::move(listing.failure);
  done.firstXml = static_cast<uint32_t>(firstXml);
  done.xmlCount = static_cast<uint32_t>(walk.files.size() - firstXml);
  done.rank = listing.rank;
  Report(walk.run, Progress::FolderListed);
  return true;
}

// Takes the subfolders from `first` on that their parent's listing described and that
// hold no folder, right after the parent, while the workers list on: they add nothing to
// the walk, so nothing comes out otherwise than at their turn, and their descriptions
// are not all kept until the walk gets there.
void TakeDescribedLeaves(Walk& walk, size_t first) {
  for (size_t k = first; k < walk.folders.size(); ++k) {
    std::unique_ptr<Described>& described = walk.folders[k].described;
    if (!described || std::any_of(described->entries.begin(), described->entries.end(), IsSubfolder))
      continue;
    TakeListing(walk, k, DescribedListing(std::move(*described)));
    described.reset();
  }
}

// Lists every folder in the order found, which is level by level: a folder's subfolders
// join the list behind everything found before them. Workers list ahead of the main
// thread, which alone decides what joins and itself waits on no file system call. The
// start folder is listed alone first: the others compare against its identity.
void WalkTree(Walk& walk) {
  const int workers = RunWorkers(walk.run);
  if (workers == 0) return;
  WorkerPool pool(workers);
  BatchedJobs<Listing> jobs(pool, BatchWindow(workers));
  ShareWait wait(walk.run);
  try {
    for (size_t i = 0; i < walk.folders.size(); ++i) {
      if (walk.folders[i].listed) continue;  // taken right after its parent
      jobs.Fill(
          walk.toList.size(),
          [&](size_t j) {
            const size_t k = walk.toList[j];
            return [base = walk.folders[k].path, start = walk.start, k, plan = walk.plan,
                    stamp = walk.folders[k].stamp] {
              return ListEntries(base, start, k == 0, plan.get(), stamp);
            };
          },
          [](const Listing& l) { return l.failure.kind == plat::FailKind::InputOutput; });
      // A folder its parent's listing described is taken at once, without a worker.
      Listing listing;
      if (std::unique_ptr<Described> described = std::move(walk.folders[i].described)) {
        listing = DescribedListing(std::move(*described));
      } else {
        listing = jobs.Take(kWaitTick, [&] { wait.Tick(); });
        wait.Answered();
      }
      const size_t found = walk.folders.size();
      if (!TakeListing(walk, i, std::move(listing))) return;
      TakeDescribedLeaves(walk, found);
    }
  } catch (const WaitEnded&) {
    pool.Abandon();
  }
}

void CollectMatches(ConversionRun& run, FolderScan& scan, const WalkedFolder& walked,
                    std::vector<ListedFile>& files) {
  ScanCountersRecord& counters = run.ScanCounters;
  const std::string& base = walked.path;
  const auto listed = [&](size_t i) -> ListedFile& { return files[walked.firstXml + i]; };
  // A folder with any *.XML entry takes its movie XML files; one without takes its movie
  // .nfo files where the NFO reading is on, so no movie comes twice.
  size_t xmlEntries = 0, movieNfos = 0;
  for (size_t i = 0; i < walked.xmlCount; ++i) {
    const ListedFile& f = listed(i);
    if (MatchesXmlPattern(f.file.Path)) ++xmlEntries;
    else if (IsMovieFile(f.attributes, f.file.Path) && IsMovieNfoName(f.file.Path)) ++movieNfos;
  }
  const bool takesNfo = xmlEntries == 0 && movieNfos > 0 && run.Input.ReadNfo;
  if (xmlEntries == 0 && movieNfos > 0 && !run.Input.ReadNfo) ++run.NfoOnlyFolders;
  if (xmlEntries == 0 && !takesNfo) {
    ++counters.EmptyFolderCount;
    Report(run, Progress::FolderWithoutXml);
    // A folder gone or refused counts as one without XML, but says why.
    Protocol(run, walked.listed ? Text(Tx::DirWithoutXmlLine, {base})
                                : Text(Tx::DirUnreadableLine, {base, walked.failure.reason}));
  } else {
    for (size_t i = 0; i < walked.xmlCount; ++i) {
      ListedFile& f = listed(i);
      const std::string& name = f.file.Path;
      if (!IsMovieFile(f.attributes, name) || MatchesXmlPattern(name) == takesNfo ||
          (takesNfo && !IsMovieNfoName(name)))
        continue;
      ++counters.XmlFileCount;
      Report(run, Progress::XmlFileFound);
      ScannedFile& file = scan.Files.emplace_back(std::move(f.file));
      file.Path.insert(0, base);
    }
  }
  Report(run, Progress::FolderCollected);
}

// Puts the items in the order of their indexes in order, in place: a copy of a hundred
// thousand paths would be as many blocks taken anew.
template <class T>
void Reorder(std::vector<T>& items, const std::vector<size_t>& order) {
  std::vector<bool> placed(order.size());
  for (size_t start = 0; start < order.size(); ++start) {
    if (placed[start]) continue;
    // Follows the cycle: the place i takes the item from order[i].
    T first = std::move(items[start]);
    size_t i = start;
    for (;;) {
      placed[i] = true;
      const size_t from = order[i];
      if (from == start) break;
      items[i] = std::move(items[from]);
      i = from;
    }
    items[i] = std::move(first);
  }
}

// Collation keys of paths [begin, end), side by side in one block.
struct KeyBlock {
  std::string keys;
  std::vector<size_t> ends;
  std::string_view Key(size_t i) const {
    const size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(keys).substr(begin, ends[i] - begin);
  }
};

// Room for the keys, taken by the calling thread: a thread of its own would take fresh
// memory rather than what the walk has just given back.
template <class Texts>
void ReserveKeys(KeyBlock& block, const Texts& texts, size_t begin, size_t end) {
  size_t chars = 0;
  for (size_t i = begin; i < end; ++i) chars += texts[i].size();
  block.keys.reserve(chars * 3 + 16 * (end - begin));
  block.ends.reserve(end - begin);
}

template <class Texts>
void MakeKeys(KeyBlock& block, const Texts& texts, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i) {
    block.keys += plat::CollationKey(texts[i]);
    block.ends.push_back(block.keys.size());
  }
}

// The collation keys of texts (of[i]: the key of text i), kept in blocks.
struct Keys {
  std::vector<KeyBlock> blocks;
  std::vector<std::string_view> of;
};

// The collation keys of texts, made by up to `threads` threads, each a share.
template <class Texts>
Keys KeysOf(const Texts& texts, int threads) {
  constexpr size_t kTextsPerThread = 4096;  // below this a thread costs more than it saves
  const size_t parts = std::clamp<size_t>(std::min<size_t>(static_cast<size_t>(std::max(threads, 1)),
                                                           texts.size() / kTextsPerThread),
                                          1, 8);
  Keys keys;
  std::vector<KeyBlock>& blocks = keys.blocks;
  blocks.resize(parts);
  std::vector<size_t> firsts(parts + 1);
  for (size_t p = 0; p <= parts; ++p) firsts[p] = texts.size() * p / parts;
  std::vector<std::exception_ptr> failures(parts);
  for (size_t p = 0; p < parts; ++p) ReserveKeys(blocks[p], texts, firsts[p], firsts[p + 1]);
  {
    std::vector<std::jthread> helpers;
    for (size_t p = 1; p < parts; ++p)
      helpers.emplace_back([&, p] {
        try {
          MakeKeys(blocks[p], texts, firsts[p], firsts[p + 1]);
        } catch (...) {
          failures[p] = std::current_exception();
        }
      });
    MakeKeys(blocks[0], texts, 0, firsts[1]);
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  keys.of.resize(texts.size());
  for (size_t p = 0; p < parts; ++p)
    for (size_t i = firsts[p]; i < firsts[p + 1]; ++i) keys.of[i] = blocks[p].Key(i - firsts[p]);
  return keys;
}

std::vector<size_t> Identity(size_t n) {
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  return order;
}

// The order the last run sorted these paths in, by each one's place in it: the sort's
// own result without a key made, as the order of any paths it ranked is the same again.
// Empty unless every path has a place.
std::vector<size_t> RankOrder(const std::vector<uint32_t>& ranks) {
  if (std::find(ranks.begin(), ranks.end(), kNoRank) != ranks.end()) return {};
  std::vector<size_t> order = Identity(ranks.size());
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ranks[a] < ranks[b]; });
  return order;
}

// The paths of a list of records, as the key makers read texts.
template <class Item, class PathOf>
struct PathsView {
  const std::vector<Item>& items;
  const PathOf& pathOf;
  size_t size() const { return items.size(); }
  const std::string& operator[](size_t i) const { return pathOf(items[i]); }
};

// Sorts records by their paths case-insensitively in the user's locale; equal keys by
// the records' bytes (`bytesLess`), so every run gives the same order. Returns the
// permutation applied. The keys are most of the time and ask no file system: up to
// `threads` threads make them, each a share. With a place for every record in the last
// run's order, that order is taken: a rerun sorts nothing (a tenth of an unchanged
// rerun of 100 000 movies).
template <class Item, class PathOf, class BytesLess>
std::vector<size_t> SortByPath(std::vector<Item>& items, const PathOf& pathOf,
                               const BytesLess& bytesLess, int threads,
                               const std::vector<uint32_t>& ranks) {
  if (ranks.size() == items.size() && !items.empty()) {
    std::vector<size_t> order = RankOrder(ranks);
    if (!order.empty()) {
      Reorder(items, order);
      return order;
    }
  }
  Keys pathKeys = KeysOf(PathsView<Item, PathOf>{items, pathOf}, threads);
  std::vector<std::string_view>& keys = pathKeys.of;
  // The start folder's part of every key is the same: the sort compares what follows.
  size_t common = keys.empty() ? 0 : keys[0].size();
  for (const std::string_view key : keys) {
    const std::string_view first = keys[0].substr(0, std::min(common, key.size()));
    common = static_cast<size_t>(std::mismatch(first.begin(), first.end(), key.begin()).first -
                                 first.begin());
  }
  for (std::string_view& key : keys) key.remove_prefix(common);
  std::vector<size_t> order = Identity(items.size());
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    int c = keys[a].compare(keys[b]);
    return c != 0 ? c < 0 : bytesLess(items[a], items[b]);
  });
  Reorder(items, order);
  return order;
}

}  // namespace

void AppendXmlRead(std::string& out, const XmlRead& read) {
  out += static_cast<char>((read.Empty ? 1 : 0) | (read.Cut ? 2 : 0));
  for (const std::string* value : {&read.Values.Genre, &read.Values.Year, &read.Values.Rating}) {
    const uint32_t size = static_cast<uint32_t>(value->size());
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out += *value;
  }
}

XmlRead XmlReadAt(std::string_view packed, uint64_t at) {
  XmlRead read;
  const char flags = packed[at++];
  read.Empty = (flags & 1) != 0;
  read.Cut = (flags & 2) != 0;
  for (std::string* value : {&read.Values.Genre, &read.Values.Year, &read.Values.Rating}) {
    uint32_t size;
    std::memcpy(&size, packed.data() + at, sizeof size);
    at += sizeof size;
    value->assign(packed.substr(at, size));
    at += size;
  }
  return read;
}

plat::FileFailure CheckedFailure(plat::FileFailure failure, const StartFolderCheck& start) {
  if (failure.kind != plat::FailKind::Gone || start.Id == plat::FolderId{}) return failure;
  plat::FolderId now;
  if (!plat::GetFolderId(start.Path, now)) {
    plat::FileFailure startFailure = plat::LastFileFailure();
    startFailure.kind = plat::FailKind::InputOutput;
    startFailure.reason = Text(Tx::StartPathUnreachable, {start.Path, startFailure.reason});
    return startFailure;
  }
  if (now != start.Id)
    return {plat::FailKind::InputOutput,
            Text(Tx::StartPathReplaced, {start.Path})};
  return failure;
}

FolderScan ScanFolderTree(ConversionRun& run, bool readAlong,
                          std::shared_ptr<const KeptReads> kept) {
  Walk walk{run};
  if (readAlong) {
    auto plan = std::make_shared<ReadPlan>(
        ReadPlan{run.Input, std::move(kept), false});
    plan->describeBelow = RunWorkers(run) > 0 && !run.Network;
    plan->input.Protocol = nullptr;
    plan->input.Observer = nullptr;
    plan->input.Stalled = nullptr;
    walk.plan = std::move(plan);
  }
  // As many folders as last time, most likely: the walk's lists grow in place.
  if (walk.plan && walk.plan->kept) {
    const size_t folders = walk.plan->kept->folders.old.size() + 1;
    walk.folders.reserve(folders);
    walk.ids.Reserve(folders);
    walk.files.reserve(walk.plan->kept->old.size());
  }
  AddFolder(walk, std::string(run.Input.StartPath));
  walk.toList.push_back(0);
  WalkTree(walk);
  if (run.Stop.Kind != RunStop::None) return {};
  walk.index.clear();
  walk.ids.Clear();
  // The start folder comes first in any order: every other path begins with it.
  std::vector<uint32_t> ranks(walk.plan ? walk.folders.size() : 0);
  for (size_t i = 0; i < ranks.size(); ++i)
    ranks[i] = i == 0 ? 0 : walk.folders[i].rank == kNoRank ? kNoRank : walk.folders[i].rank + 1;
  const auto folderPath = [](const WalkedFolder& f) -> const std::string& { return f.path; };
  SortByPath(walk.folders, folderPath,
             [](const WalkedFolder& a, const WalkedFolder& b) { return a.path < b.path; }, run.Workers,
             ranks);
  ranks.clear();

  FolderScan scan;
  std::vector<std::string_view> records;
  records.reserve(walk.plan ? walk.folders.size() : 0);
  scan.Files.reserve(walk.files.size());
  for (size_t i = 0; i < walk.folders.size(); ++i) {
    const WalkedFolder& walked = walk.folders[i];
    CollectMatches(run, scan, walked, walk.files);
    if (!walk.plan) continue;
    // Every folder below the start keeps its place in the order, spared or not.
    std::string_view record =
        std::string_view(walk.records).substr(walked.recordAt, walked.recordLength);
    if (record.empty() && i != 0) record = OrderOnlyFolderRecord();
    records.push_back(record);
  }
  std::vector<ListedFile>().swap(walk.files);
  scan.FolderList.reserve(walk.folders.size());
  for (WalkedFolder& walked : walk.folders) scan.FolderList.push_back(std::move(walked.path));
  std::vector<WalkedFolder>().swap(walk.folders);
  if (run.NfoOnlyFolders > 0) Protocol(run, Text(Tx::NfoHintLine, {IntToShort(run.NfoOnlyFolders)}));
  if (walk.plan)
    scan.KeptFolders = KeptFolders(run.Input.StartPath, scan.FolderList, records, scan.KeptFolderCount);
  std::vector<std::string_view>().swap(records);
  std::string().swap(walk.records);
  scan.Start = std::move(walk.start);
  // Without a kept file's entries nothing was looked up there.
  scan.KeptLookedUp = walk.plan && walk.plan->kept && !walk.plan->kept->old.empty();
  // Collected folder by folder, in the folders' order.
  if (scan.KeptLookedUp) {
    ranks.reserve(scan.Files.size());
    for (const ScannedFile& file : scan.Files) ranks.push_back(KeptRank(*walk.plan->kept, file.Kept, false));
  }
  const auto filePath = [](const ScannedFile& f) -> const std::string& { return f.Path; };
  // Two host spellings of one name come in the order of their bytes.
  SortByPath(scan.Files, filePath,
             [](const ScannedFile& a, const ScannedFile& b) {
               return a.Path != b.Path ? a.Path < b.Path : a.HostName() < b.HostName();
             },
             run.Workers, ranks);
  std::vector<uint32_t>().swap(ranks);
  scan.XmlReads = std::move(walk.reads);
  scan.XmlReads.shrink_to_fit();  // it grew by doubling; the run's fullest moment comes later
  return scan;
}
