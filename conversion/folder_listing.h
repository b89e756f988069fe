// folder_listing.h - how the walk lists one folder over the open-folder calls of
// platform.h: the files it wants read along with the listing, through the folder it has
// open, and subfolders taken through their parent where that spares them a job of their
// own (described from names the kept file knows, or listed when they hold no folder).
// The same on every system and under a test's fault layer, which meets these calls.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

// What a listing does besides listing. For each regular file kept that `want` accepts,
// `took` gets its first bytes, as many as the listing gave its size but at most `limit`,
// and whether the file is longer than limit. A file that cannot be opened or read is
// left out: whoever needs it opens it the usual way.
// The same way, a subfolder whose names the caller knows (names gives them, false when it
// knows none) is described, each name asked for through the open folder; described gets
// the entries. Else, where below gives a ReadAlong for it (nullptr: none), a subfolder
// that holds no folder is listed with that ReadAlong through the open folder; listed
// gets the entries and onlyFiles. A subfolder where either fails is left to the caller.
struct ReadAlong {
  std::function<bool(const plat::DirEntry&)> want;
  std::function<void(const plat::DirEntry&, std::string_view bytes, bool longer)> took;
  size_t limit = 0;
  std::function<bool(const plat::DirEntry& folder, std::vector<std::string_view>& names)> names;
  std::function<void(const plat::DirEntry& folder, std::vector<plat::DirEntry>&& entries)> described;
  std::function<const ReadAlong*(const plat::DirEntry& folder)> below;
  std::function<void(const plat::DirEntry& folder, std::vector<plat::DirEntry>&& entries,
                     bool onlyFiles)>
      listed;
  // Most files are wanted and most subfolders listed below: each is opened before it is
  // asked for, which spares the kernel a second lookup of its name.
  bool opensFirst = false;
};

// The entries of "<folder>" ("." and ".." left out), sorted by the bytes of their names,
// keeping only the folders and the entries whose name keepName accepts. What the listing
// itself shows to be a file left out is asked nothing more: a movie folder's videos and
// pictures cost a tree walk no status call. onlyFiles: whether everything left out was
// shown by the listing to be a file that is not a link; then the entries kept name all
// there is to keep for as long as no name in the folder changes. False, the failure
// noted, when the folder cannot be listed or its listing broke off (never a shortened list).
bool ListWalkFolder(const std::string& folder, bool (*keepName)(std::string_view name),
                    std::vector<plat::DirEntry>& out, const ReadAlong* along, bool& onlyFiles);

// What that listing gives, for a folder whose names are known to be as they were when it
// gave exactly `names` (sorted): each name is asked for by itself, the folder is not read.
// False when a name cannot be asked for exactly: the caller lists the folder.
bool DescribeListed(const std::string& folder, const std::vector<std::string_view>& names,
                    bool (*keepName)(std::string_view name), std::vector<plat::DirEntry>& out);
