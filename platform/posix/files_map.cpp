// files_map.cpp - the drive map and the resolution of program paths to host paths,
// with the caches that make a tree walk under an upper-cased start path cheap.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/codepage.h"
#include "platform/platform.h"
#include "platform/posix/cache_retry.h"
#include "platform/posix/files_map.h"

namespace plat::posix {
namespace {

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using FolderCache = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

struct MapState {
  bool loaded = false;
  std::string source;  // the VORLASQL_DRIVES value the map was built from
  std::vector<Drive> drives;
  // Program folder (bytes as written) -> host folder, for every folder resolved.
  FolderCache exact;
  // Upper-cased program folder -> host folder, for folders found without regard to case.
  FolderCache folded;
};

// Worker threads list and read while the main thread resolves: one lock for the map and
// its caches, held for a look-up or an insert only, never across a system call, so one
// call stuck on a share holds up nobody else.
std::mutex gMapLock;
using MapGuard = std::lock_guard<std::mutex>;

// The last folder this thread listed for a case-insensitive match, with its folded
// names; good while the generation stands (a create or delete anywhere moves it on).
struct ListedFolder {
  uint64_t generation = 0;
  std::string folder;
  std::vector<std::pair<std::u32string, std::string>> names;
};
thread_local ListedFolder tListed;
std::atomic<uint64_t> gListingGeneration{1};

// The last failed ResolveFolder of this thread found the folder it had reached gone.
thread_local bool tWentAway = false;
// A look-up of this thread that failed for another reason than a missing name (the
// share broke off): a name must not then count as missing.
thread_local int tHardError = 0;

bool IsMissing(int err) { return err == ENOENT || err == ENOTDIR; }

MapState& State() {
  static MapState state;
  return state;
}

std::string CleanHostFolder(std::string_view folder) {
  std::string out;
  for (size_t i = 0; i < folder.size(); ++i)
    if (folder[i] != '/' || out.empty() || out.back() != '/') out += folder[i];
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

void LoadDrives(MapState& s, const char* env) {
  s.source = env ? env : "";
  s.drives.assign(1, Drive{'C', ""});
  std::string_view rest = s.source;
  while (!rest.empty()) {
    size_t end = rest.find(';');
    std::string_view item = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // "M=/mnt/movies": a letter, "=", an absolute folder; anything else is ignored.
    if (item.size() < 3 || item[1] != '=' || item[2] != '/') continue;
    char letter = static_cast<char>(item[0] & ~0x20);
    if (letter < 'A' || letter > 'Z') continue;
    Drive d{letter, CleanHostFolder(item.substr(2))};
    auto it = std::find_if(s.drives.begin(), s.drives.end(),
                           [&](const Drive& x) { return x.letter == letter; });
    if (it != s.drives.end()) *it = d; else s.drives.push_back(d);
  }
  std::sort(s.drives.begin(), s.drives.end(),
            [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  s.exact.clear();
  s.folded.clear();
  ++gListingGeneration;
  s.loaded = true;
}

MapState& LoadedState() {
  MapState& s = State();
  const char* env = std::getenv("VORLASQL_DRIVES");
  if (!s.loaded || s.source != (env ? env : "")) LoadDrives(s, env);
  return s;
}

bool NameExists(const std::string& hostPath) {
  struct stat st;
  if (lstat(hostPath.empty() ? "/" : hostPath.c_str(), &st) == 0) return true;
  if (!IsMissing(errno) && tHardError == 0) tHardError = errno;
  return false;
}

// Lists a folder's names folded for a case-insensitive match; true when the names came
// from the cache (and may be out of date).
bool ListFolded(ListedFolder& s, const std::string& hostFolder) {
  const uint64_t generation = gListingGeneration.load();
  if (s.generation == generation && s.folder == hostFolder && !s.names.empty()) return true;
  s.generation = generation;
  s.folder = hostFolder;
  s.names.clear();
  DIR* dir = opendir(hostFolder.empty() ? "/" : hostFolder.c_str());
  if (!dir) {
    if (!IsMissing(errno) && tHardError == 0) tHardError = errno;
    return false;
  }
  for (;;) {
    errno = 0;
    dirent* e = readdir(dir);
    if (!e) break;
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    s.names.emplace_back(FoldChars(HostNameChars(name)), std::string(name));
  }
  if (errno != 0 && tHardError == 0) tHardError = errno;
  closedir(dir);
  return false;
}

}  // namespace

static void AppendFolderKey(const ProgramPath& path, size_t count, std::string& key) {
  key += path.drive;
  key += ':';
  for (size_t i = 0; i < count; ++i) {
    key += '\\';
    key += path.parts[i];
  }
}

std::string FolderKey(const ProgramPath& path, size_t count) {
  std::string key;
  AppendFolderKey(path, count, key);
  return key;
}

void ListedFolderNotes::Add(std::string_view folderKey, std::string_view hostFolder,
                            std::string_view programName, std::string_view hostName) {
  // Resolution tries the name's first reading before anything else: only when that
  // reading is this very host name would it arrive here too.
  if (programName != hostName || !cp::IsAscii(hostName)) {
    std::string candidates[2];
    HostNameCandidates(programName, candidates);
    if (candidates[0] != hostName) return;
  }
  auto& [key, host] = notes_.emplace_back();
  key.reserve(folderKey.size() + 1 + programName.size());
  key.append(folderKey).append(1, '\\').append(programName);
  host.reserve(hostFolder.size() + 1 + hostName.size());
  host.append(hostFolder).append(1, '/').append(hostName);
}

void ListedFolderNotes::Commit() {
  if (notes_.empty()) return;
  {
    MapGuard guard(gMapLock);
    for (auto& [key, host] : notes_) State().exact.insert_or_assign(std::move(key), std::move(host));
  }
  notes_.clear();
}

const std::vector<Drive>& Drives() {
  MapGuard guard(gMapLock);
  return LoadedState().drives;
}

const Drive* FindDrive(char letter) {
  MapGuard guard(gMapLock);
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  for (const Drive& d : LoadedState().drives)
    if (d.letter == letter) return &d;
  return nullptr;
}

bool ParseProgramPath(std::string_view path, ProgramPath& out) {
  out = ProgramPath{};
  out.parts.reserve(static_cast<size_t>(std::count(path.begin(), path.end(), '\\')) + 1);
  std::string_view rest = path;
  if (path.size() >= 2 && path[1] == ':') {
    out.drive = static_cast<char>(path[0] & ~0x20);
    if (out.drive < 'A' || out.drive > 'Z') return false;
    rest = path.substr(2);
  }
  bool rooted = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  if (!rooted) {
    // "M1.TXT" and "D:M1.TXT": relative to the current folder when it is on that drive,
    // else to the drive's root (there is one current folder, not one per drive).
    std::string current = CurrentFolder();
    if (current.size() >= 2 && (out.drive == 0 || out.drive == current[0])) {
      if (!ParseProgramPath(current + '\\' + std::string(rest), out)) return false;
      return true;
    }
    if (out.drive == 0) return false;
  } else if (out.drive == 0) {
    std::string current = CurrentFolder();
    if (current.size() < 2) return false;
    out.drive = current[0];
  }
  size_t i = 0;
  while (i <= rest.size()) {
    size_t end = rest.find_first_of("\\/", i);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view part = rest.substr(i, end - i);
    if (part == "..") {
      if (!out.parts.empty()) out.parts.pop_back();
    } else if (!part.empty() && part != ".") {
      out.parts.emplace_back(part);
    }
    i = end + 1;
  }
  return true;
}

bool ResolveName(const std::string& hostFolder, std::string_view programName,
                 std::string& hostName) {
  std::string candidates[2];
  int count = HostNameCandidates(programName, candidates);
  for (int i = 0; i < count; ++i) {
    if (NameExists(hostFolder + '/' + candidates[i])) {
      hostName = std::move(candidates[i]);
      return true;
    }
  }
  std::u32string folds[2];
  int foldCount = ProgramNameFolds(programName, folds);
  ListedFolder& s = tListed;
  auto attempt = [&]() -> std::optional<bool> {
    bool cached = ListFolded(s, hostFolder);
    const std::string* best = nullptr;
    for (const auto& [fold, name] : s.names)
      for (int i = 0; i < foldCount; ++i)
        if (fold == folds[i] && (!best || name < *best)) best = &name;
    if (cached && !(best && NameExists(hostFolder + '/' + *best)))
      return std::nullopt;  // an earlier listing may be out of date: list again
    if (!best) return false;
    hostName = *best;
    return true;
  };
  auto forget = [&] {
    s.names.clear();
    return true;
  };
  return RetryAfterForgetting(attempt, forget, [](bool) { return false; });
}

bool ResolveFolder(const ProgramPath& path, size_t count, std::string& hostFolder) {
  char letter = path.drive;
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  // One key buffer for the run: a walk resolves every folder of the tree.
  thread_local std::string key;
  key.clear();
  AppendFolderKey(path, count, key);
  tWentAway = false;
  tHardError = 0;

  // Longest prefix already resolved, then one component at a time from there.
  size_t known = count;
  std::string_view prefix = key;
  {
    MapGuard guard(gMapLock);
    MapState& s = LoadedState();
    const Drive* drive = nullptr;
    for (const Drive& d : s.drives)
      if (d.letter == letter) drive = &d;
    if (!drive) {
      errno = ENOENT;
      return false;
    }
    hostFolder = drive->folder;
    while (known > 0) {
      auto it = s.exact.find(prefix);
      if (it != s.exact.end()) {
        hostFolder = it->second;
        break;
      }
      prefix = prefix.substr(0, prefix.rfind('\\'));
      --known;
    }
  }
  size_t keyEnd = prefix.size();
  for (size_t i = known; i < count; ++i) {
    keyEnd += 1 + path.parts[i].size();
    std::string_view folderKey = std::string_view(key).substr(0, keyEnd);
    std::string name;
    std::string candidates[2];
    int n = HostNameCandidates(path.parts[i], candidates);
    bool found = false;
    for (int c = 0; c < n && !found; ++c) {
      if (NameExists(hostFolder + '/' + candidates[c])) {
        hostFolder += '/' + candidates[c];
        found = true;
      }
    }
    if (!found) {
      // Keyed by the Windows-1252 reading upper-cased: the first reading tried.
      std::string upper = cp::UpperCp1252Text(folderKey);
      bool cached = false;
      {
        MapGuard guard(gMapLock);
        auto it = State().folded.find(upper);
        if (it != State().folded.end()) {
          hostFolder = it->second;
          cached = true;
        }
      }
      if (!cached) {
        if (!ResolveName(hostFolder, path.parts[i], name)) {
          if (tHardError == 0) tWentAway = !NameExists(hostFolder) && tHardError == 0;
          errno = tHardError != 0 ? tHardError : ENOENT;
          return false;
        }
        hostFolder += '/' + name;
        MapGuard guard(gMapLock);
        State().folded.emplace(std::move(upper), hostFolder);
      }
    }
    MapGuard guard(gMapLock);
    State().exact.emplace(std::string(folderKey), hostFolder);
  }
  return true;
}

bool ResolvePath(std::string_view path, std::string& hostPath, bool& exists) {
  ProgramPath p;
  exists = false;
  errno = ENOENT;
  if (!ParseProgramPath(path, p)) return false;
  if (p.parts.empty()) {
    const Drive* d = FindDrive(p.drive);
    if (!d) return false;
    hostPath = d->folder.empty() ? "/" : d->folder;
    exists = true;
    return true;
  }
  bool folderFound = false;
  auto attempt = [&]() -> std::optional<bool> {
    std::string folder, name;
    folderFound = ResolveFolder(p, p.parts.size() - 1, folder);
    if (folderFound) {
      tHardError = 0;
      exists = ResolveName(folder, p.parts.back(), name);
      if (!exists && tHardError != 0) {
        errno = tHardError;  // not known to be missing: the share failed
        return false;
      }
      if (!exists) {
        std::string candidates[2];
        HostNameCandidates(p.parts.back(), candidates);
        name = candidates[0];
      }
      hostPath = folder + '/' + name;
      struct stat st;
      if (exists || stat(folder.empty() ? "/" : folder.c_str(), &st) == 0) return true;
    }
    // A cached folder may have been renamed or re-created since: look again once.
    if (!folderFound && !tWentAway) return false;
    return std::nullopt;
  };
  return RetryAfterForgetting(attempt, ForgetResolvedFolders, [&](bool triedAgain) {
    if (!triedAgain) return folderFound;  // nothing cached to blame: the answer stands
    errno = ENOENT;
    return false;
  });
}

bool ResolveParent(std::string_view path, std::string& hostFolder, std::string& name) {
  ProgramPath p;
  if (!ParseProgramPath(path, p) || p.parts.empty() ||
      !ResolveFolder(p, p.parts.size() - 1, hostFolder))
    return false;
  name = std::move(p.parts.back());
  return true;
}

bool ResolvedFolderWentAway() { return tWentAway; }

void ForgetCachedListing() { ++gListingGeneration; }

bool ForgetResolvedFolders() {
  MapGuard guard(gMapLock);
  MapState& s = State();
  bool had = !s.exact.empty() || !s.folded.empty();
  s.exact.clear();
  s.folded.clear();
  ForgetCachedListing();
  return had;
}

}  // namespace plat::posix
