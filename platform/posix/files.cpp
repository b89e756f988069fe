// files.cpp - folders, entries and files of platform.h on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "platform/file_failure.h"
#include "platform/platform.h"
#include "platform/posix/cache_retry.h"
#include "platform/posix/ending_signal.h"
#include "platform/posix/files_map.h"

namespace plat {

struct File {
  int fd = -1;
  int64_t readSize = -1;  // size at opening, for a file opened to read; -1 otherwise
  InjectedFault fault = {};  // a test's fault for the reads, after fault.after bytes
  size_t delivered = 0;
};

namespace {

using posix::ForgetResolvedFolders;
using posix::ParseProgramPath;
using posix::ProgramPath;
using posix::ResolveFolder;
using posix::ResolvePath;

constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;  // 1970-01-01 in 100 ns since 1601

// Every failure is also the thread's last one, with its kind.
void SetReason(std::string* reason, int err) {
  NoteFileFailure(FailKindOfErrno(err), std::strerror(err));
  if (reason) *reason = std::strerror(err);
}

bool Fail(int err) {
  SetReason(nullptr, err);
  return false;
}

bool FailInjected(const InjectedFault& fault) {
  return NoteFileFailure(fault.kind, InjectedReason(fault.kind));
}

int64_t FileTimeOf(const struct timespec& t) {
  return kUnixEpochAsFileTime + static_cast<int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100;
}

int64_t NsOf(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool IsGone(int err) { return err == ENOENT || err == ENOTDIR; }

// Entry data from a status.
// The status into an entry whose name is set.
void StampsOf(const struct stat& st, DirEntry& out) {
  out.attributes = 0;
  if (S_ISDIR(st.st_mode)) out.attributes |= AttrDirectory;
  else if (!S_ISREG(st.st_mode)) out.attributes |= AttrSystem;
  if (out.name.size() > 1 && out.name[0] == '.' && out.name != "..")
    out.attributes |= AttrHidden;
  out.lastWriteTime = FileTimeOf(st.st_mtim);
  out.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  out.folder = {};
  if (S_ISDIR(st.st_mode))
    out.folder = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  out.writeTimeNs = NsOf(st.st_mtim);
  out.changeTimeNs = NsOf(st.st_ctim);
  out.fileId = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  ImitatedStamps(out);
}

void EntryOf(const struct stat& st, std::string programName, DirEntry& out) {
  out.name = std::move(programName);
  StampsOf(st, out);
}

// The status of a name in an open folder; links are followed, a dangling one is a file.
bool StatAt(int dirFd, const char* hostName, struct stat& st) {
  if (fstatat(dirFd, hostName, &st, 0) == 0) return true;
  if (fstatat(dirFd, hostName, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  st.st_mode = S_IFREG;
  st.st_size = 0;
  return true;
}

// Entry data of a name in an open folder.
bool DescribeEntry(int dirFd, const char* hostName, std::string programName, DirEntry& out) {
  struct stat st;
  if (!StatAt(dirFd, hostName, st)) return false;
  EntryOf(st, std::move(programName), out);
  return true;
}

// Reads the names of a folder. On Linux straight from getdents64 into one buffer kept
// for the run: opendir costs a status call and a 32 KB allocation per folder, which a
// walk over a hundred thousand movie folders feels.
class FolderReader {
 public:
  explicit FolderReader(const std::string& hostFolder)
      : FolderReader(AT_FDCWD, hostFolder.empty() ? "/" : hostFolder.c_str()) {}
  // The folder of that name inside the folder open at dirFd.
  FolderReader(int dirFd, const char* name)
      : FolderReader(openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK)) {}
  // A folder already open; the reader closes it.
  explicit FolderReader(int fd) { Adopt(fd); }
  // A reader that is given its folder later.
  FolderReader() = default;
  void Adopt(int fd) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 30)
    fd_ = fd;
#else
    dir_ = fd >= 0 ? fdopendir(fd) : nullptr;
    if (fd >= 0 && !dir_) close(fd);
    fd_ = dir_ ? dirfd(dir_) : -1;
#endif
  }
  ~FolderReader() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 30)
    if (fd_ >= 0) close(fd_);
    if (!buffer_.empty() && Spares().size() < 4) Spares().push_back(std::move(buffer_));
#else
    if (dir_) closedir(dir_);
#endif
  }
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  int Fd() const { return fd_; }
  // A test's fault: the listing breaks off with an input/output error after that many names.
  void BreakOffAfter(size_t names) { left_ = names; }
  // The error that ended the listing early; 0 when it reached the end.
  int Error() const { return error_; }
  // The next name; nullptr at the end or when the folder cannot be read further. type:
  // the entry's type as the listing tells it (DT_UNKNOWN where it does not).
  const char* Next(unsigned char& type) {
    if (left_-- == 0) {
      error_ = EIO;
      return nullptr;
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 30)
    if (pos_ >= end_) {
      // The buffer comes with the first read: a folder opened only to ask names by
      // themselves needs none.
      if (buffer_.empty()) {
        if (Spares().empty()) {
          buffer_.resize(32 * 1024);
        } else {
          buffer_ = std::move(Spares().back());
          Spares().pop_back();
        }
      }
      ssize_t n;
      do n = getdents64(fd_, buffer_.data(), buffer_.size());
      while (n < 0 && errno == EINTR);
      if (n < 0) error_ = errno;
      if (n <= 0) return nullptr;
      pos_ = 0;
      end_ = static_cast<size_t>(n);
    }
    auto* e = reinterpret_cast<dirent64*>(buffer_.data() + pos_);
    pos_ += e->d_reclen;
    type = e->d_type;
    return e->d_name;
#else
    errno = 0;
    dirent* e = readdir(dir_);
    if (!e) error_ = errno;
    type = DT_UNKNOWN;
    return e ? e->d_name : nullptr;
#endif
  }

 private:
  // The buffers of the last readers closed, handed on to the next ones.
  static std::vector<std::vector<char>>& Spares() {
    thread_local std::vector<std::vector<char>> spares;
    return spares;
  }

  int fd_ = -1;
  int error_ = 0;
  size_t left_ = SIZE_MAX;  // names to give before a test's fault breaks the listing off
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 30)
  std::vector<char> buffer_;
  size_t pos_ = 0, end_ = 0;
#else
  DIR* dir_ = nullptr;
#endif
};

// Windows lists "." and ".." first in every folder but a drive's root. They are
// folders by definition; nobody asks their time, so no lookup is spent on them.
template <class Matches>
void AddDots(std::vector<DirEntry>& out, size_t first, const Matches& matches) {
  std::vector<DirEntry> dots;
  for (const char* dot : {".", ".."}) {
    if (!matches(std::u32string(dot, dot + std::strlen(dot)))) continue;
    DirEntry entry;
    entry.name = dot;
    entry.attributes = AttrDirectory;
    dots.push_back(std::move(entry));
  }
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(first), dots.begin(), dots.end());
}

// The entries of an open folder, as a listing keeps them (unsorted): those whose host
// name `matches`. A folder goes to noteFolder(entry, hostName). False, errno set, when an
// entry cannot be asked for; a listing that breaks off is the caller's to find in
// dir.Error().
template <class Matches, class NoteFolder>
bool ReadEntries(FolderReader& dir, const Matches& matches, std::vector<DirEntry>& out,
                 const NoteFolder& noteFolder) {
  unsigned char type = DT_UNKNOWN;
  while (const char* hostName = dir.Next(type)) {
    std::string_view name = hostName;
    if (name == "." || name == "..") continue;
    if (!matches(name)) continue;
    DirEntry entry;
    if (!DescribeEntry(dir.Fd(), hostName, posix::ProgramName(name), entry)) {
      if (IsGone(errno)) continue;  // removed since the folder was read
      return false;
    }
    if (entry.attributes & AttrDirectory) noteFolder(entry, hostName);
    out.push_back(std::move(entry));
  }
  return true;
}

// Lists a resolved folder; its subfolders go into the resolution cache under
// folderKey, so the walk that enters them next needs no lookup for their paths.
bool ListHostFolder(const std::string& hostFolder, std::string_view folderKey, bool isRoot,
                    std::string_view pattern, std::vector<DirEntry>& out, size_t breakOffAfter) {
  FolderReader dir(hostFolder);
  if (dir.Fd() < 0) return false;
  dir.BreakOffAfter(breakOffAfter);
  if (pattern.empty() || pattern == "*.*") pattern = "*";  // Windows: "*.*" is everything
  const bool all = pattern == "*";
  std::u32string folds[2];
  const int foldCount = all ? 0 : posix::ProgramNameFolds(pattern, folds);
  auto matches = [&](std::u32string_view name) {
    if (all) return true;
    for (int i = 0; i < foldCount; ++i)
      if (posix::WildcardMatch(folds[i], name)) return true;
    return false;
  };
  size_t first = out.size();
  posix::ListedFolderNotes notes;
  const auto hostMatches = [&](std::string_view name) {
    return all || matches(posix::FoldChars(posix::HostNameChars(name)));
  };
  const bool read = ReadEntries(dir, hostMatches, out, [&](const DirEntry& entry, const char* hostName) {
    notes.Add(folderKey, hostFolder, entry.name, hostName);
  });
  const int err = errno;
  notes.Commit();
  if (!read) {
    errno = err;
    return false;
  }
  // A listing that breaks off is a failure, never the end of the folder.
  if (dir.Error() != 0) {
    errno = dir.Error();
    return false;
  }
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  if (!isRoot) AddDots(out, first, matches);
  return true;
}

// The host folder of a program folder, resolved with one more try after forgetting the
// cache where a stale entry may explain a failure; open(host) decides whether it counts.
template <class Open>
bool WithResolvedFolder(std::string_view folder, const Open& open) {
  int err = 0;
  auto attempt = [&]() -> std::optional<bool> {
    ProgramPath p;
    std::string host;
    if (!ParseProgramPath(folder, p)) return false;
    bool resolved = ResolveFolder(p, p.parts.size(), host);
    if (resolved && open(p, host)) return true;
    err = errno;
    // A cached folder may have been renamed or re-created since: look again once.
    bool gone = resolved ? IsGone(err) : posix::ResolvedFolderWentAway();
    if (!gone) return Fail(err);
    return std::nullopt;
  };
  auto giveUp = [&](bool triedAgain) { return Fail(triedAgain ? ENOENT : err); };
  return posix::RetryAfterForgetting(attempt, ForgetResolvedFolders, giveUp);
}

bool ListMatching(std::string_view folderAndPattern, std::vector<DirEntry>& out) {
  out.clear();
  const InjectedFault fault = AskFaultHook(FileCall::List, folderAndPattern);
  if (fault.kind != FailKind::None && fault.after == 0) return FailInjected(fault);
  size_t cut = folderAndPattern.find_last_of("\\/");
  std::string_view folder, pattern;
  if (cut != std::string_view::npos) {
    folder = folderAndPattern.substr(0, cut + 1);
    pattern = folderAndPattern.substr(cut + 1);
  } else if (folderAndPattern.size() >= 2 && folderAndPattern[1] == ':') {
    folder = folderAndPattern.substr(0, 2);
    pattern = folderAndPattern.substr(2);
  } else {
    pattern = folderAndPattern;
  }
  // A test's listing that breaks off does so in the listing itself, as a share's would.
  const size_t breakOffAfter = fault.kind == FailKind::None ? SIZE_MAX : fault.after;
  bool injected = false;
  const bool listed = WithResolvedFolder(folder, [&](const ProgramPath& p, const std::string& host) {
    if (ListHostFolder(host, posix::FolderKey(p, p.parts.size()), p.parts.empty(), pattern, out,
                       breakOffAfter))
      return true;
    injected = fault.kind != FailKind::None;
    return false;
  });
  if (!listed && injected) return FailInjected(fault);
  return listed;
}

}  // namespace

bool ListFolder(std::string_view folderAndPattern, std::vector<DirEntry>& out) {
  return ListMatching(folderAndPattern, out);
}

// ---------------------------------------------------------------- folders for a walk
// A folder opened by its path knows its paths at once. One opened at its parent is used
// while the parent is open, and is itself opened only when it is read: a folder whose
// names are asked for by themselves is asked through its parent, one open less.
struct Folder {
  Folder* parent = nullptr;
  std::string name, hostName;  // at its parent; hostName empty: the name itself
  FolderReader reader;
  bool opened = false;
  int openError = 0;
  bool pathsKnown = false;
  std::string program;  // ends in a backslash
  std::string key;      // its key in the resolution cache
  std::string host;     // "" for "/"
  InjectedFault breakOff;  // a test's listing that breaks off
  // Subfolders seen but not opened through it, for the resolution cache at its close:
  // the walk that enters them later by path needs no lookup.
  std::vector<std::pair<std::string, std::string>> seen;

  int Fd() {
    if (!opened) {
      opened = true;
      const int fd = openat(parent->Fd(), HostName().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) openError = errno;
      reader.Adopt(fd);
      if (breakOff.kind != FailKind::None) reader.BreakOffAfter(breakOff.after);
    }
    return reader.Fd();
  }
  void KnowPaths() {
    if (pathsKnown) return;
    parent->KnowPaths();
    program.assign(parent->program).append(name).append(1, '\\');
    key.assign(parent->key).append(1, '\\').append(name);
    host.assign(parent->host).append(1, '/').append(HostName());
    pathsKnown = true;
  }
  const std::string& HostName() const { return hostName.empty() ? name : hostName; }
  const std::string& Program() {
    KnowPaths();
    return program;
  }
  // Where a name in it is asked for: through it when it is open, else through its parent.
  int At(const char* hostName, const char*& relative) {
    if (opened || !parent) {
      relative = hostName;
      return Fd();
    }
    thread_local std::string path;
    path.assign(HostName()).append(1, '/').append(hostName);
    relative = path.c_str();
    return parent->Fd();
  }
  void Saw(const DirEntry& entry) {
    if (entry.attributes & AttrDirectory) seen.emplace_back(entry.name, entry.hostName);
  }
};

namespace {

const char* HostNameOf(const DirEntry& entry) {
  return entry.hostName.empty() ? entry.name.c_str() : entry.hostName.c_str();
}

// A test's fault for a listing: false, the failure noted, when it is to fail at once.
bool AllowInjectedList(const std::string& folder, InjectedFault& breakOff) {
  breakOff = {};
  if (!FaultHookSet()) return true;
  const InjectedFault fault = AskFaultHook(FileCall::List, folder + '*');
  if (fault.kind == FailKind::None) return true;
  if (fault.after == 0) return FailInjected(fault);
  breakOff = fault;
  return true;
}

bool AllowInjectedStat(Folder& folder, std::string_view name) {
  if (!FaultHookSet()) return true;
  std::string path = folder.Program();
  path.append(name);
  const InjectedFault fault = AskFaultHook(FileCall::Stat, path);
  return fault.kind == FailKind::None || FailInjected(fault);
}

}  // namespace

Folder* OpenFolder(std::string_view folderPath) {
  std::string program(folderPath);
  if (program.empty() || program.back() != '\\') program += '\\';
  InjectedFault breakOff;
  if (!AllowInjectedList(program, breakOff)) return nullptr;
  Folder* opened = nullptr;
  WithResolvedFolder(program, [&](const ProgramPath& p, const std::string& host) {
    const int fd = open(host.empty() ? "/" : host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    opened = new Folder;
    opened->reader.Adopt(fd);
    opened->opened = opened->pathsKnown = true;
    opened->program = program;
    opened->key = posix::FolderKey(p, p.parts.size());
    opened->host = host;
    return true;
  });
  if (opened && breakOff.kind != FailKind::None) {
    opened->breakOff = breakOff;
    opened->reader.BreakOffAfter(breakOff.after);
  }
  return opened;
}

Folder* OpenFolderAt(Folder* parent, DirEntry& sub, bool describe) {
  if (!parent) return nullptr;
  auto folder = std::make_unique<Folder>();
  folder->parent = parent;
  // Reached through its parent: the resolution cache needs no note of it.
  auto& seen = parent->seen;
  auto it = std::find_if(seen.rbegin(), seen.rend(), [&](const auto& s) { return s.first == sub.name; });
  if (it != seen.rend()) {
    folder->name = std::move(it->first);
    folder->hostName = std::move(it->second);
    seen.erase(std::next(it).base());
  } else {
    folder->name = sub.name;
    folder->hostName = sub.hostName;
  }
  if (FaultHookSet() && !AllowInjectedList(folder->Program(), folder->breakOff)) return nullptr;
  if (describe) {
    struct stat st;
    if (folder->Fd() < 0) {
      Fail(folder->openError);
      return nullptr;
    }
    if (fstat(folder->Fd(), &st) != 0) {
      Fail(errno);
      return nullptr;
    }
    sub.links = static_cast<uint32_t>(st.st_nlink);
    StampsOf(st, sub);
    sub.described = true;
  }
  return folder.release();
}

void CloseFolder(Folder* folder) {
  if (!folder) return;
  if (!folder->seen.empty()) {
    folder->KnowPaths();
    posix::ListedFolderNotes notes;
    for (const auto& [name, hostName] : folder->seen)
      notes.Add(folder->key, folder->host, name, hostName.empty() ? name : hostName);
    notes.Commit();
  }
  delete folder;
}

Next NextEntry(Folder* folder, DirEntry& out) {
  if (folder->Fd() < 0) {
    Fail(folder->openError);
    return Next::Failed;
  }
  unsigned char type = DT_UNKNOWN;
  for (;;) {
    const char* hostName = folder->reader.Next(type);
    if (!hostName) {
      if (folder->reader.Error() == 0) return Next::End;
      if (folder->breakOff.kind != FailKind::None) FailInjected(folder->breakOff);
      else Fail(folder->reader.Error());
      return Next::Failed;
    }
    const std::string_view name = hostName;
    if (name == "." || name == "..") continue;
    out = DirEntry{};
    out.name = posix::ProgramName(name);
    if (out.name != name) out.hostName = name;
    switch (type) {
      case DT_REG: out.kind = DirEntry::Kind::File; break;
      case DT_DIR: out.kind = DirEntry::Kind::Folder; break;
      case DT_LNK: out.kind = DirEntry::Kind::Link; break;
      case DT_UNKNOWN: out.kind = DirEntry::Kind::Unknown; break;
      default: out.kind = DirEntry::Kind::Other; break;
    }
    if (out.name.size() > 1 && out.name[0] == '.') out.attributes |= AttrHidden;
    return Next::Entry;
  }
}

bool DescribeAt(Folder* folder, DirEntry& entry) {
  if (!AllowInjectedStat(*folder, entry.name)) return false;
  const char* relative;
  const int at = folder->At(HostNameOf(entry), relative);
  if (at < 0) return Fail(folder->openError);
  struct stat st;
  if (!StatAt(at, relative, st)) return Fail(errno);
  StampsOf(st, entry);
  entry.links = static_cast<uint32_t>(st.st_nlink);
  entry.described = true;
  folder->Saw(entry);
  return true;
}

bool LookUpAt(Folder* folder, std::string_view name, DirEntry& out) {
  thread_local std::string candidates[2];
  if (posix::HostNameCandidates(name, candidates) != 1 || posix::ProgramName(candidates[0]) != name)
    return false;
  out = DirEntry{};
  out.name = name;
  if (candidates[0] != name) out.hostName = candidates[0];
  return DescribeAt(folder, out);
}

File* OpenFileAt(Folder* folder, DirEntry& entry, bool describe) {
  InjectedFault readFault;
  if (FaultHookSet() && !AllowInjectedOpen(folder->Program() + entry.name, readFault, nullptr))
    return nullptr;
  const char* relative;
  const int at = folder->At(HostNameOf(entry), relative);
  if (at < 0) {
    Fail(folder->openError);
    return nullptr;
  }
  const int fd = openat(at, relative, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    Fail(errno);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    Fail(errno);
    close(fd);
    return nullptr;
  }
  if (describe) {
    StampsOf(st, entry);
    entry.links = static_cast<uint32_t>(st.st_nlink);
    entry.described = true;
  }
  if (!S_ISREG(st.st_mode)) {
    Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    close(fd);
    return nullptr;
  }
  return new File{fd, static_cast<int64_t>(st.st_size), readFault};
}

bool FindEntry(std::string_view path, DirEntry& out) {
  const InjectedFault fault = AskFaultHook(FileCall::Stat, path);
  if (fault.kind != FailKind::None) return FailInjected(fault);
  std::string host;
  bool exists;
  if (!ResolvePath(path, host, exists)) return Fail(errno);
  if (!exists) return Fail(ENOENT);
  size_t slash = host.rfind('/');
  if (slash == std::string::npos || slash + 1 >= host.size()) return Fail(ENOENT);  // a drive's root
  int dirFd = open(slash == 0 ? "/" : host.substr(0, slash).c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return Fail(errno);
  std::string name = host.substr(slash + 1);
  bool ok = DescribeEntry(dirFd, name.c_str(), posix::ProgramName(name), out);
  const int err = errno;
  close(dirFd);
  return ok || Fail(err);
}

bool GetFolderId(std::string_view folder, FolderId& out) {
  const InjectedFault fault = AskFaultHook(FileCall::Stat, folder);
  if (fault.kind != FailKind::None) return FailInjected(fault);
  std::string host;
  bool exists;
  struct stat st;
  if (!ResolvePath(folder, host, exists)) return Fail(errno);
  if (!exists) return Fail(ENOENT);
  if (stat(host.c_str(), &st) != 0) return Fail(errno);
  if (!S_ISDIR(st.st_mode)) return Fail(ENOTDIR);
  out.volume = static_cast<uint64_t>(st.st_dev);
  out.index = static_cast<uint64_t>(st.st_ino);
  return true;
}

std::string HostPathUtf8(std::string_view path) {
  std::string host;
  bool exists;
  if (ResolvePath(path, host, exists)) return host;
  // A folder on the way is missing: the literal mapping, so the library that opens it
  // reports the failure itself.
  ProgramPath p;
  const posix::Drive* drive = ParseProgramPath(path, p) ? posix::FindDrive(p.drive) : nullptr;
  if (!drive) return {};
  host = drive->folder;
  for (const std::string& part : p.parts) {
    std::string candidates[2];
    posix::HostNameCandidates(part, candidates);
    host += '/' + candidates[0];
  }
  return host.empty() ? "/" : host;
}

std::string ProgramPathFromHost(std::string_view hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return {};
  std::vector<std::string_view> parts;
  for (size_t i = 1; i <= hostPath.size();) {
    size_t end = std::min(hostPath.find('/', i), hostPath.size());
    std::string_view part = hostPath.substr(i, end - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = end + 1;
  }
  // The mapped drive with the longest matching folder wins; on a tie the first letter.
  const posix::Drive* best = nullptr;
  size_t bestDepth = 0;
  for (const posix::Drive& d : posix::Drives()) {
    size_t depth = 0, i = 1;
    bool match = true;
    std::string_view folder = d.folder;
    while (i <= folder.size()) {
      size_t end = std::min(folder.find('/', i), folder.size());
      if (depth >= parts.size() || parts[depth] != folder.substr(i, end - i)) {
        match = false;
        break;
      }
      ++depth;
      i = end + 1;
    }
    if (match && (!best || depth > bestDepth)) {
      best = &d;
      bestDepth = depth;
    }
  }
  if (!best) return {};
  std::string out{best->letter, ':', '\\'};
  for (size_t i = bestDepth; i < parts.size(); ++i) {
    if (i > bestDepth) out += '\\';
    out += posix::ProgramName(parts[i]);
  }
  if (parts.size() > bestDepth && hostPath.back() == '/') out += '\\';
  return out;
}

File* OpenFile(std::string_view path, OpenMode mode, std::string* reason) {
  InjectedFault readFault;
  if (mode == OpenMode::Read && !AllowInjectedOpen(path, readFault, reason)) return nullptr;
  // O_NONBLOCK so that a FIFO or device never blocks the open; only regular files are
  // accepted, then the flag is cleared again.
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadOwn: flags |= O_RDONLY | O_NOFOLLOW; break;
    case OpenMode::Create: flags |= O_WRONLY | O_CREAT | O_NOFOLLOW; break;
    case OpenMode::Append: flags |= O_WRONLY | O_APPEND | O_NOFOLLOW; break;
  }
  const bool reading = mode == OpenMode::Read || mode == OpenMode::ReadOwn;
  int fd = -1;
  bool exists = true;
  std::string folder, name;
  if (mode != OpenMode::Create && posix::ResolveParent(path, folder, name)) {
    // Names built from a listing open with one plain try.
    std::string candidates[2];
    int count = posix::HostNameCandidates(name, candidates);
    for (int i = 0; i < count && fd < 0; ++i)
      fd = open((folder + '/' + candidates[i]).c_str(), flags | O_NONBLOCK, 0666);
  }
  if (fd < 0) {
    std::string host;
    if (!ResolvePath(path, host, exists)) {
      SetReason(reason, errno);
      return nullptr;
    }
    if (!exists && mode != OpenMode::Create) {
      SetReason(reason, ENOENT);
      return nullptr;
    }
    fd = open(host.c_str(), flags | O_NONBLOCK, 0666);
    // A link in a run file's place goes; a new file is made where it was.
    if (fd < 0 && errno == ELOOP && !reading && unlink(host.c_str()) == 0) {
      if (mode == OpenMode::Append) {
        SetReason(reason, ENOENT);
        return nullptr;
      }
      fd = open(host.c_str(), flags | O_NONBLOCK, 0666);
    }
  }
  if (fd < 0) {
    SetReason(reason, errno);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    SetReason(reason, errno);
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    SetReason(reason, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    close(fd);
    return nullptr;
  }
  // Truncate only now that the target is known to be a regular file.
  if (mode == OpenMode::Create && ftruncate(fd, 0) != 0) {
    SetReason(reason, errno);
    close(fd);
    return nullptr;
  }
  // O_NONBLOCK off again, O_APPEND kept. Reading a regular file ignores the flag, so a
  // file opened to read keeps it: one system call less per movie file.
  if (!reading) fcntl(fd, F_SETFL, flags & O_APPEND);
  if (!exists) posix::ForgetCachedListing();
  // A file opened to read is sized from the check above: one system call less per file.
  return new File{fd, reading ? static_cast<int64_t>(st.st_size) : -1, readFault};
}

bool ReadFile(File* f, void* buf, size_t len, size_t& got, std::string* reason) {
  got = 0;
  if (!f) return false;
  if (!AllowInjectedRead(f->fault, f->delivered, len, reason)) return false;
  ssize_t n;
  do n = read(f->fd, buf, len);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    SetReason(reason, errno);
    return false;
  }
  got = static_cast<size_t>(n);
  f->delivered += got;
  return true;
}

bool WriteFile(File* f, const void* data, size_t len, std::string* reason) {
  if (!f) return false;
  const char* p = static_cast<const char*>(data);
  while (len > 0) {
    ssize_t n = write(f->fd, p, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      SetReason(reason, n < 0 ? errno : EIO);
      return false;
    }
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

int64_t FileSize(File* f) {
  struct stat st;
  if (f && f->readSize >= 0) return f->readSize;
  if (!f || fstat(f->fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

void NoteEndingSignal(File* f, std::string_view start) {
  posix::SetEndingNote(f ? f->fd : -1, start);
}

bool CloseFile(File* f, std::string* reason) {
  if (!f) return false;
  posix::ForgetEndingNote(f->fd);
  int rc = close(f->fd);
  int err = errno;
  delete f;
  // After close() failed the descriptor is gone all the same; report, never retry.
  if (rc != 0) SetReason(reason, err);
  return rc == 0;
}

bool DeleteFile(std::string_view path) {
  std::string host;
  bool exists;
  if (!ResolvePath(path, host, exists) || !exists) return false;
  struct stat st;
  // Like Windows: folders are not deleted this way.
  if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  posix::ForgetCachedListing();
  return unlink(host.c_str()) == 0;
}

namespace {

bool Fail(std::string* reason, int err) {
  SetReason(reason, err);
  return false;
}

// Writes the whole content from the start of an open file; durable unless sync spares it.
bool WriteDurably(int fd, std::string_view content, std::string* reason, Sync sync) {
  File f{fd};
  if (!WriteFile(&f, content.data(), content.size(), reason)) return false;
  if (ftruncate(fd, static_cast<off_t>(content.size())) != 0 ||
      (sync == Sync::Durable && fsync(fd) != 0))
    return Fail(reason, errno);
  return true;
}

// Where a new file could not take the old one's place: written over where it stands.
bool RewriteInPlace(const std::string& target, std::string_view content, std::string* reason,
                    Sync sync) {
  int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Fail(reason, errno);
  bool ok = WriteDurably(fd, content, reason, sync);
  if (close(fd) != 0 && ok) ok = Fail(reason, errno);
  return ok;
}

}  // namespace

bool RewriteFile(std::string_view path, std::string_view content, std::string* reason, Sync sync,
                 Links links) {
  std::string target;
  bool exists;
  if (!ResolvePath(path, target, exists)) return Fail(reason, ENOENT);
  struct stat st {};
  if (exists && links == Links::Replaced && lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    exists = false;  // the new file takes the link's place; its target stays as it is
  if (exists) {
    // A link is rewritten at its target, so it stays a link; a dangling one fails here.
    char* real = realpath(target.c_str(), nullptr);
    if (real == nullptr) return Fail(reason, errno);
    target = real;
    free(real);
    if (stat(target.c_str(), &st) != 0) return Fail(reason, errno);
    if (!S_ISREG(st.st_mode)) return Fail(reason, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // Like Windows: a read-only file is not rewritten, although its folder would allow it.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return Fail(reason, errno);
  }
  posix::ForgetCachedListing();
  // Only the owner or root can give a new file the old one's owner.
  const uid_t me = geteuid();
  if (exists && me != 0 && me != st.st_uid) return RewriteInPlace(target, content, reason, sync);

  const std::string trial = target + ".$$$";
  unlink(trial.c_str());  // left behind by a killed run
  int fd = open(trial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
  if (fd < 0) {
    const int err = errno;
    if (exists && (err == EACCES || err == EPERM)) return RewriteInPlace(target, content, reason, sync);
    return Fail(reason, err);
  }
  // Owner before mode: a change of owner clears the set-id bits.
  if (exists && fchown(fd, me == 0 ? st.st_uid : static_cast<uid_t>(-1), st.st_gid) != 0) {
    // Not a member of the file's group: a new file could not keep it.
    close(fd);
    unlink(trial.c_str());
    return RewriteInPlace(target, content, reason, sync);
  }
  bool ok = (!exists || fchmod(fd, st.st_mode & 07777) == 0 || Fail(reason, errno)) &&
            WriteDurably(fd, content, reason, sync);
  if (close(fd) != 0 && ok) ok = Fail(reason, errno);
  if (ok && rename(trial.c_str(), target.c_str()) != 0) ok = Fail(reason, errno);
  if (!ok) {
    unlink(trial.c_str());
    return false;
  }
  if (sync == Sync::WholeOnly) return true;
  // The rename itself is durable only once its folder is.
  const size_t slash = target.rfind('/');
  int dir = open(slash == 0 ? "/" : target.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    const bool synced = fsync(dir) == 0 || errno != EIO;
    close(dir);
    if (!synced) return Fail(reason, EIO);
  }
  return true;
}

}  // namespace plat
