// Program file, current folder, drives, clock and the one-copy lock on Win32.
#include "platform/platform.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/win32/files_names.h"

namespace plat {
namespace {

// Answers questions about the running program, its drives, volumes and the clock through Win32,
// and lets a program notice that another copy already runs. Drive letters become roots such as
// "C:\" first, and paths and volume labels go back through ProgramFromWide. The one shared state
// is the mutex handle: AcquireInstanceLock stores it, EndProcessNow gives it up before the process
// ends.
std::wstring Root(char letter) { return std::wstring{static_cast<wchar_t>(letter), L':', L'\\'}; }

}  // namespace

std::string ProgramFilePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A path that does not fit is cut and n equals the buffer size, so only a smaller n proves it
    // whole; otherwise the buffer doubles, 260 to 520 and so on.
    if (n < buffer.size()) return win::ProgramFromWide(std::wstring_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

std::string CurrentFolder() {
  // Asked for the size, the call counts the terminating zero; on success the second call does not.
  // "C:\Temp" gives 8, then 7.
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return {};
  std::wstring buffer(n, L'\0');
  n = GetCurrentDirectoryW(n, buffer.data());
  return win::ProgramFromWide(std::wstring_view(buffer.data(), n));
}

uint32_t LogicalDriveMask() { return GetLogicalDrives(); }

int DriveType(char letter) { return static_cast<int>(GetDriveTypeW(Root(letter).c_str())); }

bool IsNetworkFolder(std::string_view folder) {
  if (folder.size() >= 2 && (folder[0] == '\\' || folder[0] == '/') &&
      (folder[1] == '\\' || folder[1] == '/'))
    return true;  // UNC
  // Without a drive letter the folder is relative, so the current folder decides: by its own
  // letter, or as a share when it starts with two backslashes.
  char letter = folder.size() >= 2 && folder[1] == ':' ? folder[0] : 0;
  if (letter == 0) {
    std::string current = CurrentFolder();
    if (current.size() >= 2 && current[1] == ':') letter = current[0];
    else return current.size() >= 2 && current[0] == '\\' && current[1] == '\\';
  }
  return GetDriveTypeW(Root(letter).c_str()) == DRIVE_REMOTE;
}

bool FolderFileSystem(std::string_view folder, FileSystemInfo& out) {
  out = {};
  const std::wstring path = win::ApiPath(win::HostPath(folder));
  // Two characters more than the path leave room for a closing backslash and the terminating zero.
  std::wstring root(path.size() + 2, L'\0');
  if (path.empty() || !GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size())))
    return false;
  root.resize(wcslen(root.c_str()));
  wchar_t name[MAX_PATH + 1] = {};
  if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH + 1))
    return false;
  out.name = win::Utf8FromWide(name);
  out.network = IsNetworkFolder(folder);
  return true;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Console control events arrive on a thread of the system's own; nothing to block.
std::thread StartWorker(std::function<void()> work) { return std::thread(std::move(work)); }

// A volume without a label gives true and an empty text; on false, label keeps its old value.
bool VolumeLabel(char letter, std::string& label) {
  wchar_t name[MAX_PATH + 1] = {};
  if (!GetVolumeInformationW(Root(letter).c_str(), name, MAX_PATH + 1, nullptr, nullptr, nullptr,
                             nullptr, 0))
    return false;
  label = win::ProgramFromWide(name);
  return true;
}

// The free bytes are those open to the calling user, which a quota can make fewer than the volume
// has.
bool DiskSpace(char letter, int64_t& totalBytes, int64_t& freeBytesForUser) {
  ULARGE_INTEGER freeForUser, total;
  if (!GetDiskFreeSpaceExW(Root(letter).c_str(), &freeForUser, &total, nullptr)) return false;
  totalBytes = static_cast<int64_t>(total.QuadPart);
  freeBytesForUser = static_cast<int64_t>(freeForUser.QuadPart);
  return true;
}

LocalTime NowLocal() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

namespace {
HANDLE gInstanceLock = nullptr;  // held for the life of the process
}  // namespace

bool AcquireInstanceLock(std::string_view name) {
  // The handle is kept open for the life of the process; the system releases the
  // mutex when the process ends, however it ends.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, win::WideFromCp1252(name).c_str());
  if (mutex == nullptr) return false;
  // CreateMutexW also succeeds when the name exists, handing out a second handle; only the last
  // error tells, so it is read before any other call.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  gInstanceLock = mutex;
  return true;
}

// The lock goes before the flush, so output that blocks there cannot hold up a new copy.
void EndProcessNow(int exitCode) {
  // Threads stuck on a share must not keep the lock.
  if (gInstanceLock != nullptr) {
    ReleaseMutex(gInstanceLock);
    CloseHandle(gInstanceLock);
  }
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(exitCode));
}

void RestartForHugePages(char**) {}
void SetUpProcessMemory() {}

}  // namespace plat
