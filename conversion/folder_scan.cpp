// The folder scan: the tree below the start path walked level by level, every folder
// and every movie XML file listed, both lists sorted the way the user's system sorts
// names, the counters shown live on rows 11, 12 and 14.
#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "chooser/path_helpers.h"
#include "console/console.h"
#include "conversion/conversion.h"
#include "platform/platform.h"
#include "settings/short_text.h"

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

// Membership of FolderList (the whole path, upper-cased) and the physical folders
// already taken, so a link back into the tree is not walked again.
std::unordered_set<std::string> FolderKeys;
std::unordered_set<plat::FolderId, FolderIdHash> FolderIds;

// The *.XML entries each folder showed while the walk listed it (same index as
// FolderList), so collecting them needs no second listing.
struct FolderXml {
  bool listed = false;
  std::vector<plat::DirEntry> entries;
};
std::vector<FolderXml> WalkXml;

// The membership key: the whole path upper-cased (UpperShort stops at 80 characters,
// which would merge deep folders that share a long prefix).
std::string FolderKey(std::string_view path) {
  std::string key(path);
  for (char& c : key) c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
  return key;
}

// Takes a folder into FolderList unless its name or its physical folder is known.
// The identity comes from the listing that showed the folder when it gave one.
bool AddFolder(const std::string& path, const plat::FolderId& listedId = {}) {
  std::string key = FolderKey(path);
  if (FolderKeys.count(key) != 0) return false;
  plat::FolderId id = listedId;
  bool haveId = id != plat::FolderId{} || plat::GetFolderId(path, id);
  if (haveId && FolderIds.count(id) != 0) return false;
  FolderKeys.insert(std::move(key));
  if (haveId) FolderIds.insert(id);
  FolderList.push_back(path);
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
  for (plat::DirEntry& e : entries) {
    if (MatchesXmlPattern(e.name)) xml.push_back(e);
    if ((e.attributes & plat::AttrDirectory) == 0 ||
        (e.attributes & (plat::AttrHidden | plat::AttrSystem)) != 0 || e.name == "." ||
        e.name == "..")
      continue;
    if (AddFolder(base + e.name + "\\", e.folder)) {
      ++ScanCounters.FolderCount;
      WriteNumberAt(ScanCounters.FolderCount, 16, 11, 0, 4);
    }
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
  std::vector<std::string> keys;
  keys.reserve(paths.size());
  for (const std::string& p : paths) keys.push_back(plat::CollationKey(p));
  std::vector<size_t> order(paths.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    int c = keys[a].compare(keys[b]);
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
  std::string base(folder);
  std::string key = FolderKey(base);
  if (FolderKeys.count(key) == 0) AddFolder(base);
  for (size_t i = 0; i < FolderList.size(); ++i)
    if (FolderKey(FolderList[i]) == key) return ListSubfoldersAt(i);
}

void CollectXmlFiles(std::string_view folder) {
  std::string base(folder);
  std::vector<plat::DirEntry> entries;
  plat::ListFolder(base + "*.XML", entries);
  CollectMatches(base, entries);
}

void ScanFolderTree(std::string_view startPath) {
  FolderList.clear();
  FolderKeys.clear();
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
  FolderKeys.clear();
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
