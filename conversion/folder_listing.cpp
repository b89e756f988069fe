// One folder's listing for the walk, over the open-folder calls of platform.h.
#include "conversion/folder_listing.h"

#include <algorithm>
#include <utility>

namespace {

using plat::DirEntry;

// An open folder closed when it goes out of scope.
struct FolderHandle {
  plat::Folder* folder = nullptr;
  FolderHandle() = default;
  explicit FolderHandle(plat::Folder* f) : folder(f) {}
  ~FolderHandle() { plat::CloseFolder(folder); }
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
};

bool Gone() { return plat::LastFileFailure().kind == plat::FailKind::Gone; }

// Whether the listing shows the entry cannot be a folder (a link may lead to one).
bool SurelyNoFolder(const DirEntry& e) {
  if (e.described) return (e.attributes & plat::AttrDirectory) == 0 && e.kind != DirEntry::Kind::Link;
  return e.kind == DirEntry::Kind::File || e.kind == DirEntry::Kind::Other;
}

void SortByName(std::vector<DirEntry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
}

// Reads an open file of the listing, trusting the size the listing just gave, as an open
// trusts its own status call; closes it.
void ReadOpenFile(plat::File* file, const DirEntry& entry, const ReadAlong& along) {
  // One buffer per thread for the run; an unusually large file does not keep its block.
  thread_local std::string buffer;
  const size_t size = static_cast<size_t>(std::min<uint64_t>(entry.size, along.limit));
  if (buffer.capacity() > (1u << 20) && size <= (1u << 20)) std::string().swap(buffer);
  buffer.resize(size);
  size_t have = 0;
  bool failed = false;
  while (have < size) {
    size_t got = 0;
    if (!plat::ReadFile(file, buffer.data() + have, size - have, got)) {
      failed = true;
      break;
    }
    if (got == 0) break;
    have += got;
  }
  plat::CloseFile(file);
  if (!failed) along.took(entry, std::string_view(buffer.data(), have), entry.size > along.limit);
}

// Each known name asked for through the open folder.
bool DescribeNames(plat::Folder* folder, const std::vector<std::string_view>& names,
                   bool (*keepName)(std::string_view), std::vector<DirEntry>& out) {
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    // Sorted and unique, as a listing gives them: two host names of one program name
    // cannot be told apart by asking.
    if (name.empty() || name == "." || name == ".." || (i > 0 && names[i - 1] >= name)) return false;
    DirEntry entry;
    if (!plat::LookUpAt(folder, name, entry)) return false;
    if (!(entry.attributes & plat::AttrDirectory) && !keepName(entry.name)) return false;
    out.push_back(std::move(entry));
  }
  return true;
}

template <class OnFolder>
bool ReadEntries(plat::Folder* dir, bool (*keepName)(std::string_view), const ReadAlong* along,
                 std::vector<DirEntry>& out, bool& onlyFiles, const OnFolder& onFolder);

// A subfolder whose names the caller knows, described through its parent: no path to
// resolve, no job of its own.
bool DescribeBelow(plat::Folder* dir, DirEntry& folder, FolderHandle& opened,
                   bool (*keepName)(std::string_view), const ReadAlong& along) {
  thread_local std::vector<std::string_view> names;
  names.clear();
  if (!along.names(folder, names)) return false;
  if (!opened.folder) opened.folder = plat::OpenFolderAt(dir, folder, false);
  if (!opened.folder) return false;
  std::vector<DirEntry> entries;
  if (!DescribeNames(opened.folder, names, keepName, entries)) return false;
  along.described(folder, std::move(entries));
  return true;
}

// A subfolder the caller would list next, listed through its parent with its files read
// along, when it holds no folder: where the file system counts a folder's subfolders in
// its links (two: none), and as the listing finds it. Anything else leaves it to the
// caller, which then lists it itself.
bool ListBelow(plat::Folder* dir, DirEntry& folder, FolderHandle& opened,
               bool (*keepName)(std::string_view), const ReadAlong& along) {
  if (folder.links != 2 || !keepName) return false;
  const ReadAlong* sub = along.below(folder);
  if (!sub) return false;
  if (!opened.folder) opened.folder = plat::OpenFolderAt(dir, folder, false);
  if (!opened.folder) return false;
  std::vector<DirEntry> entries;
  bool onlyFiles = true;
  const auto none = [](plat::Folder*, DirEntry&, FolderHandle&) { return false; };
  if (!ReadEntries(opened.folder, keepName, sub, entries, onlyFiles, none)) return false;
  SortByName(entries);
  along.listed(folder, std::move(entries), onlyFiles);
  return true;
}

// The entries of an open folder, as a listing keeps them (unsorted): folders and the
// names keepName accepts (all without it), files read along where `along` wants them. A
// folder goes to onFolder, which may end the listing as failed by returning false. False,
// the failure noted, when an entry cannot be asked for or the listing broke off.
template <class OnFolder>
bool ReadEntries(plat::Folder* dir, bool (*keepName)(std::string_view), const ReadAlong* along,
                 std::vector<DirEntry>& out, bool& onlyFiles, const OnFolder& onFolder) {
  DirEntry entry;
  for (;;) {
    const plat::Next next = plat::NextEntry(dir, entry);
    if (next == plat::Next::End) return true;
    if (next == plat::Next::Failed) return false;
    const bool kept = !keepName || keepName(entry.name);
    if (!kept && SurelyNoFolder(entry)) continue;
    plat::File* file = nullptr;
    FolderHandle opened;
    if (!entry.described) {
      const bool isFile = entry.kind == DirEntry::Kind::File;
      const bool isFolder = entry.kind == DirEntry::Kind::Folder;
      if (along && along->opensFirst && isFile && kept) file = plat::OpenFileAt(dir, entry, true);
      else if (along && along->opensFirst && isFolder && along->below)
        opened.folder = plat::OpenFolderAt(dir, entry, true);
      if (!entry.described && !plat::DescribeAt(dir, entry)) {
        if (Gone()) continue;  // removed since the folder was read
        return false;
      }
    }
    if (entry.attributes & plat::AttrDirectory) {
      if (!onFolder(dir, entry, opened)) return false;
    } else if (!kept) {
      onlyFiles = false;  // a link or an entry of unknown type: what it is may change
      if (file) plat::CloseFile(file);
      continue;
    } else if (along && (entry.attributes & plat::AttrSystem) == 0 && along->want(entry)) {
      if (!file) file = plat::OpenFileAt(dir, entry, false);
      if (file) ReadOpenFile(std::exchange(file, nullptr), entry, *along);
    }
    if (file) plat::CloseFile(file);
    out.push_back(std::move(entry));
  }
}

}  // namespace

bool ListWalkFolder(const std::string& folder, bool (*keepName)(std::string_view),
                    std::vector<DirEntry>& out, const ReadAlong* along, bool& onlyFiles) {
  out.clear();
  onlyFiles = false;
  FolderHandle dir(plat::OpenFolder(folder));
  if (!dir.folder) return false;
  bool sure = true;
  // A subfolder described or listed here needs no job of its own later.
  const auto onFolder = [&](plat::Folder* parent, DirEntry& entry, FolderHandle& opened) {
    if (along) {
      if (along->names && DescribeBelow(parent, entry, opened, keepName, *along)) return true;
      if (along->below) ListBelow(parent, entry, opened, keepName, *along);
    }
    return true;
  };
  if (!ReadEntries(dir.folder, keepName, along, out, sure, onFolder)) return false;
  SortByName(out);
  onlyFiles = sure;
  return true;
}

bool DescribeListed(const std::string& folder, const std::vector<std::string_view>& names,
                    bool (*keepName)(std::string_view), std::vector<DirEntry>& out) {
  out.clear();
  FolderHandle dir(plat::OpenFolder(folder));
  return dir.folder && DescribeNames(dir.folder, names, keepName, out);
}
