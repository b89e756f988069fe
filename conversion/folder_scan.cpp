// The folder scan: the tree below the start path walked level by level, every folder
// and every movie XML file listed, both lists sorted the way the user's system sorts
// names, the counters shown live on rows 11, 12 and 14.
#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "base/path_helpers.h"
#include "base/short_text.h"
#include "console/console.h"
#include "conversion/conversion.h"
#include "platform/platform.h"

ScanCountersRecord ScanCounters;
TextFile* ProtocolFile = nullptr;
std::vector<std::string> FolderList;
std::vector<std::string> XmlFileList;
std::vector<int64_t> XmlFileTimes;

namespace {

struct FolderIdHash {
  size_t operator()(const plat::FolderId& id) const {
    return std::hash<uint64_t>()(id.volume * 0x9E3779B97F4A7C15ULL ^ id.index);
  }
};

// Membership of FolderList without regard to case: a hash of the upper-cased path to
// the entries that have it (the texts themselves decide), and the physical folders
// already taken, so a link back into the tree is not walked again. Whole paths count:
// UpperShort stops at 80 characters, which would merge deep folders sharing a prefix.
std::unordered_multimap<uint64_t, uint32_t> FolderIndex;
std::unordered_set<plat::FolderId, FolderIdHash> FolderIds;

// The *.XML entries each folder showed while the walk listed it (same index as
// FolderList), so collecting them needs no second listing.
struct FolderXml {
  bool listed = false;
  std::vector<plat::DirEntry> entries;
};
std::vector<FolderXml> WalkXml;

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

// Index of the FolderList entry equal to path without regard to case; -1 when none.
long FindFolder(std::string_view path, uint64_t hash) {
  if (FolderIndex.size() != FolderList.size()) {  // the list was changed from outside
    FolderIndex.clear();
    for (size_t i = 0; i < FolderList.size(); ++i)
      FolderIndex.emplace(FolderHash(FolderList[i]), static_cast<uint32_t>(i));
  }
  auto [it, end] = FolderIndex.equal_range(hash);
  for (; it != end; ++it)
    if (SameFolder(FolderList[it->second], path)) return static_cast<long>(it->second);
  return -1;
}

// Takes a folder into FolderList unless its name or its physical folder is known.
// The identity comes from the listing that showed the folder when it gave one.
bool AddFolder(std::string&& path, const plat::FolderId& listedId = {}) {
  uint64_t hash = FolderHash(path);
  if (FindFolder(path, hash) >= 0) return false;
  plat::FolderId id = listedId;
  bool haveId = id != plat::FolderId{} || plat::GetFolderId(path, id);
  if (haveId && !FolderIds.insert(id).second) return false;
  FolderIndex.emplace(hash, static_cast<uint32_t>(FolderList.size()));
  FolderList.push_back(std::move(path));
  WalkXml.resize(FolderList.size());
  return true;
}

void ShowCounter(int32_t value, int row);

// "*.XML" as Windows matches it: any name ending in ".xml", letter case ignored.
bool MatchesXmlPattern(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'x' && (ext[2] | 0x20) == 'm' &&
         (ext[3] | 0x20) == 'l';
}

void ListSubfoldersAt(size_t index) {
  const std::string base = FolderList[index];
  WalkXml.resize(FolderList.size());
  std::vector<plat::DirEntry> entries;
  // A folder that cannot be listed simply has no subfolders.
  bool listed = plat::ListFolder(base + "*", entries);
  std::vector<plat::DirEntry> xml;
  std::string path;
  for (plat::DirEntry& e : entries) {
    if ((e.attributes & plat::AttrDirectory) != 0 &&
        (e.attributes & (plat::AttrHidden | plat::AttrSystem)) == 0 && e.name != "." &&
        e.name != "..") {
      path.reserve(base.size() + e.name.size() + 1);
      path.assign(base).append(e.name).append(1, '\\');
      if (AddFolder(std::move(path), e.folder)) {
        ++ScanCounters.FolderCount;
        WriteNumberAt(ScanCounters.FolderCount, 16, 11, 0, 4);
      }
      path.clear();
    }
    if (MatchesXmlPattern(e.name)) xml.push_back(std::move(e));
  }
  WalkXml[index].listed = listed;
  WalkXml[index].entries = std::move(xml);
  ShowCounter(ScanCounters.FolderCount, 11);
}

void CollectMatches(const std::string& base, const std::vector<plat::DirEntry>& entries) {
  if (entries.empty()) {
    ++ScanCounters.EmptyFolderCount;
    ShowCounter(ScanCounters.EmptyFolderCount, 14);
    if (ProtocolFile != nullptr) {
      ProtocolFile->WriteLine("Dir ohne XML: " + base);
      ProtocolFile->Flush();
    }
  } else {
    for (const plat::DirEntry& e : entries) {
      if ((e.attributes & (plat::AttrDirectory | plat::AttrSystem | plat::AttrHidden)) != 0)
        continue;
      if (UpperShort(SplitFileName(e.name).name) == "VIEW") continue;
      ++ScanCounters.XmlFileCount;
      WriteNumberAt(ScanCounters.XmlFileCount, 16, 12, 0, 4);
      XmlFileList.push_back(base + e.name);
      XmlFileTimes.push_back(e.lastWriteTime);
    }
  }
  ShowCounter(ScanCounters.XmlFileCount, 12);
}

void ShowCounter(int32_t value, int row) {
  GotoXY(16, row);
  SetColorCode(0);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%4d", static_cast<int>(value));
  WriteConsoleBytes(digits);
  SetColorCode(NormalColor);
}

// Sorts paths case-insensitively in the user's locale; equal keys by their bytes, so
// every run gives the same order. Returns the permutation applied.
std::vector<size_t> SortPaths(std::vector<std::string>& paths) {
  // Every key once, side by side in one block.
  std::string keys;
  std::vector<size_t> ends(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    keys += plat::CollationKey(paths[i]);
    ends[i] = keys.size();
  }
  auto key = [&](size_t i) {
    size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(keys).substr(begin, ends[i] - begin);
  };
  std::vector<size_t> order(paths.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    int c = key(a).compare(key(b));
    return c != 0 ? c < 0 : paths[a] < paths[b];
  });
  std::vector<std::string> sorted;
  sorted.reserve(paths.size());
  for (size_t i : order) sorted.push_back(std::move(paths[i]));
  paths = std::move(sorted);
  return order;
}

}  // namespace

void ListSubfolders(std::string_view folder) {
  uint64_t hash = FolderHash(folder);
  long i = FindFolder(folder, hash);
  if (i < 0) {
    if (!AddFolder(std::string(folder))) return;
    i = static_cast<long>(FolderList.size() - 1);
  }
  ListSubfoldersAt(static_cast<size_t>(i));
}

void CollectXmlFiles(std::string_view folder) {
  std::string base(folder);
  std::vector<plat::DirEntry> entries;
  plat::ListFolder(base + "*.XML", entries);
  CollectMatches(base, entries);
}

void ScanFolderTree(std::string_view startPath) {
  FolderList.clear();
  FolderIndex.clear();
  FolderIds.clear();
  WalkXml.clear();
  AddFolder(std::string(startPath));
  ListSubfoldersAt(0);
  size_t first = 1, last = FolderList.size() - 1;
  for (;;) {
    for (size_t i = first; i <= last; ++i) ListSubfoldersAt(i);
    if (FolderList.size() - 1 <= last) break;
    first = last + 1;
    last = FolderList.size() - 1;
  }
  FolderIndex.clear();
  FolderIds.clear();
  std::vector<size_t> folderOrder = SortPaths(FolderList);

  XmlFileList.clear();
  XmlFileTimes.clear();
  for (size_t i = 0; i < FolderList.size(); ++i) {
    FolderXml& walked = WalkXml[folderOrder[i]];
    if (walked.listed)
      CollectMatches(FolderList[i], walked.entries);
    else
      CollectXmlFiles(FolderList[i]);  // vanished or refused: look once more
  }
  WalkXml.clear();
  std::vector<size_t> order = SortPaths(XmlFileList);
  std::vector<int64_t> times;
  times.reserve(order.size());
  for (size_t i : order) times.push_back(XmlFileTimes[i]);
  XmlFileTimes = std::move(times);
}
