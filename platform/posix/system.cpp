// system.cpp - program path, current folder, drives and the one-copy lock on POSIX.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#include <malloc.h>
#include <sys/auxv.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/file_failure.h"
#include "platform/platform.h"
#include "platform/posix/files_map.h"
#include "platform/posix/instance_lock.h"

namespace plat {
namespace {

std::string HostFolderOf(char letter) {
  const posix::Drive* d = posix::FindDrive(letter);
  if (!d) return {};
  return d->folder.empty() ? "/" : d->folder;
}

bool IsFolder(const std::string& host) {
  struct stat st;
  return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// File system types that live on another machine. Kernel ones by their magic number,
// FUSE ones by the type name in the mount table.
bool IsNetworkMagic(unsigned long type) {
  switch (type) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x564C:      // NCP
    case 0x73757245:  // Coda
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
      return true;
    default:
      return false;
  }
}

// The type of the mount that holds the host folder, as the mount table names it; empty
// when the table cannot be read.
std::string MountType(const std::string& host) {
  std::ifstream mounts("/proc/self/mounts");
  std::string device, mountPoint, type, rest, bestType;
  size_t bestLength = 0;
  while (mounts >> device >> mountPoint >> type && std::getline(mounts, rest)) {
    // The mount point covering the folder with the longest path is the one it is on.
    bool covers = host == mountPoint || mountPoint == "/" ||
                  (host.compare(0, mountPoint.size(), mountPoint) == 0 &&
                   host[mountPoint.size()] == '/');
    if (covers && mountPoint.size() >= bestLength) {
      bestLength = mountPoint.size();
      bestType = type;
    }
  }
  return bestType;
}

// A FUSE mount type (from the mount table) of a file system on another machine.
bool IsNetworkFuseType(std::string_view type) {
  static const char* const kNetworkTypes[] = {
      "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.glusterfs", "fuse.davfs2",
      "fuse.gvfsd-fuse", "fuse.smbnetfs", "fuse.curlftpfs", "fuse.ceph-fuse"};
  for (const char* t : kNetworkTypes)
    if (type == t) return true;
  return false;
}

bool IsNetworkFuse(const std::string& host) { return IsNetworkFuseType(MountType(host)); }

}  // namespace

std::string ProgramFilePath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return ProgramPathFromHost(std::string_view(buf, static_cast<size_t>(n)));
}

std::string CurrentFolder() {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return {};
  return ProgramPathFromHost(buf);
}

uint32_t LogicalDriveMask() {
  uint32_t mask = 0;
  for (const posix::Drive& d : posix::Drives())
    if (IsFolder(d.folder.empty() ? "/" : d.folder)) mask |= 1u << (d.letter - 'A');
  return mask;
}

int DriveType(char letter) {
  std::string host = HostFolderOf(letter);
  struct statfs fs;
  if (!IsFolder(host) || statfs(host.c_str(), &fs) != 0) return 1;  // no root folder
  unsigned long type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
  if (IsNetworkMagic(type)) return 4;
  if (type == 0x65735546 && IsNetworkFuse(host)) return 4;  // FUSE
  return 3;
}

bool IsNetworkFolder(std::string_view folder) {
  std::string host;
  bool exists;
  struct statfs fs;
  if (!posix::ResolvePath(folder, host, exists) || !exists || host.empty() ||
      statfs(host.c_str(), &fs) != 0)
    return false;
  unsigned long type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
  return IsNetworkMagic(type) || (type == 0x65735546 && IsNetworkFuse(host));
}

bool FolderFileSystem(std::string_view folder, FileSystemInfo& out) {
  out = {};
  std::string host;
  bool exists;
  struct statfs fs;
  if (!posix::ResolvePath(folder, host, exists) || !exists || statfs(host.empty() ? "/" : host.c_str(), &fs) != 0)
    return false;
  const unsigned long type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
  out.name = MountType(host.empty() ? "/" : host);
  // A file system the mount table does not name (a mount made since in another
  // namespace) is one of no known kind: nothing of it is trusted.
  if (type == 0x65735546 && out.name.rfind("fuse", 0) != 0) out.name = "fuse";
  out.network = IsNetworkMagic(type) || (type == 0x65735546 && IsNetworkFuseType(out.name));
  ImitatedFileSystem(out);
  return true;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::thread StartWorker(std::function<void()> work) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  // The new thread inherits the blocked mask; this one gets its own back at once.
  std::thread worker(std::move(work));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return worker;
}

bool VolumeLabel(char letter, std::string& label) {
  label.clear();  // POSIX folders have no volume label
  return IsFolder(HostFolderOf(letter));
}

bool DiskSpace(char letter, int64_t& totalBytes, int64_t& freeBytesForUser) {
  std::string host = HostFolderOf(letter);
  struct statvfs fs;
  if (host.empty() || statvfs(host.c_str(), &fs) != 0) return false;
  totalBytes = static_cast<int64_t>(fs.f_blocks) * static_cast<int64_t>(fs.f_frsize);
  freeBytesForUser = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
  return true;
}

namespace {

enum class LockTry { Taken, Held, None };
// The locks taken, held for the life of the process: one beside the program, one per
// user. Plain storage, as a signal handler reads it.
int gLockFds[2] = {-1, -1};
volatile sig_atomic_t gLockCount = 0;

// An exclusive lock on the file at path, made (mode 0600) when missing; the descriptor
// stays open for the life of the process, and the kernel drops the lock when the
// process ends, however it ends. A link, a file that is not a plain file of this user,
// or one with a second name is someone else's: it may neither keep this copy out nor
// be taken for its lock, so it is replaced once.
LockTry TakeLockFile(const std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    // O_NONBLOCK: a FIFO planted in the file's place must not hold the start.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat st;
    const bool ours = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      st.st_uid == geteuid() && st.st_nlink == 1;
    if (!ours) {
      const bool planted = fd >= 0 || errno == ELOOP;
      if (fd >= 0) close(fd);
      if (planted && attempt == 0 && unlink(path.c_str()) == 0) continue;
      return LockTry::None;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      close(fd);
      return err == EWOULDBLOCK ? LockTry::Held : LockTry::None;
    }
    if (gLockCount < 2) {
      gLockFds[gLockCount] = fd;
      gLockCount = gLockCount + 1;
    }
    return LockTry::Taken;
  }
  return LockTry::None;
}

}  // namespace

bool AcquireInstanceLock(std::string_view name) {
  std::string file;
  for (char c : name) file += (c == '/' || static_cast<unsigned char>(c) < 32) ? '_' : c;
  // Copies that share the run files beside the program share this lock, whatever their
  // environment (a run from cron has no runtime folder).
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string folder(exe, static_cast<size_t>(n));
    folder.erase(folder.rfind('/') + 1);
    // One that cannot be taken (a folder or a foreign file in its place, a folder that
    // takes no file) could hide another copy: the run is refused.
    if (TakeLockFile(folder + '.' + file + ".lock") != LockTry::Taken) return false;
  }
  // And one copy per user, wherever the program lies.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string path;
  if (runtime && *runtime && IsFolder(runtime)) {
    path = std::string(runtime) + '/' + file + ".lock";
  } else {
    // A shared temporary folder: the user id keeps users apart.
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + '/' + file + '-' +
           std::to_string(getuid()) + ".lock";
  }
  // Without a lock file nothing tells whether another copy runs; such a copy runs
  // rather than refuse to start at all.
  return TakeLockFile(path) != LockTry::Held;
}

void EndProcessNow(int exitCode) {
  // A thread stuck on the share keeps the process, and with it its descriptors, until
  // the share answers; the lock must not wait for that.
  posix::ReleaseInstanceLocks();
  std::fflush(nullptr);
  _exit(exitCode);
}

namespace posix {

void ReleaseInstanceLocks() {
  const int count = gLockCount;
  gLockCount = 0;
  for (int i = 0; i < count; ++i) {
    flock(gLockFds[i], LOCK_UN);
    close(gLockFds[i]);
  }
}

}  // namespace posix

namespace {

#if defined(__GLIBC__)
// A page first touched costs a trap into the kernel, under a hypervisor some ten
// microseconds: a rebuild touches tens of thousands. glibc takes its heap in huge pages
// (2 MB a trap) where the kernel gives them on request, but only when its tunables say
// so, and it reads them once, at start.
constexpr std::string_view kHugePages = "glibc.malloc.hugetlb=1";

bool HugePagesOnRequest() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  return std::getline(mode, line) && line.find("[madvise]") != std::string::npos;
}

bool GlibcTakesHugePages() {
  int major = 0, minor = 0;
  return std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor) == 2 &&
         (major > 2 || (major == 2 && minor >= 35));
}

// Starts the program anew, once, with the tunable added; where that cannot be done as
// it was started, it goes on as it is.
void RestartWithHugePages(char** argv) {
  const char* set = std::getenv("GLIBC_TUNABLES");
  const std::string before = set ? set : "";
  if (before.find("glibc.malloc.hugetlb") != std::string::npos) return;  // ours, or the user's
  // Started through the dynamic loader by name (/proc/self/exe is the loader then), or
  // with raised rights (tunables are ignored then).
  if (argv == nullptr || argv[0] == nullptr || getauxval(AT_BASE) == 0 ||
      getauxval(AT_SECURE) != 0)
    return;
  if (!GlibcTakesHugePages() || !HugePagesOnRequest()) return;
  const std::string value =
      before.empty() ? std::string(kHugePages) : before + ":" + std::string(kHugePages);
  if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
  execv("/proc/self/exe", argv);
  if (set) setenv("GLIBC_TUNABLES", before.c_str(), 1);
  else unsetenv("GLIBC_TUNABLES");
}
#endif

}  // namespace

void RestartForHugePages(char** argv) {
#if defined(__GLIBC__)
  RestartWithHugePages(argv);
#else
  (void)argv;
#endif
}

void SetUpProcessMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}

}  // namespace plat
