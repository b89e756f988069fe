// Files and folders on the wide Win32 API, with the name rule of files_names.h.
#include "platform/platform.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/file_failure.h"
#include "platform/win32/files_names.h"

#undef DeleteFile

namespace plat {

struct File {
  HANDLE handle;
  InjectedFault fault = {};  // a test's fault for the reads, after fault.after bytes
  size_t delivered = 0;
};

namespace {

using win::HostPath;
using win::ProgramFromWide;

// Every file call takes its path from here, so folders deeper than 260 characters are
// reached too.
std::wstring ApiPath(std::string_view path) { return win::ApiPath(HostPath(path)); }

// No "insert a disk" dialog for an empty drive: a failed call is enough.
const UINT gErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

// Every failure is also the thread's last one, with its kind.
void SetReason(std::string* reason, DWORD error) {
  std::string text = win::ReasonText(error);
  NoteFileFailure(FailKindOfWin32Error(error), text);
  if (reason) *reason = std::move(text);
}

bool Fail(DWORD error) {
  SetReason(nullptr, error);
  return false;
}

bool FailInjected(const InjectedFault& fault) {
  return NoteFileFailure(fault.kind, InjectedReason(fault.kind));
}

int64_t FileTimeValue(const FILETIME& t) {
  return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

DirEntry::Kind KindOf(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return DirEntry::Kind::Link;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? DirEntry::Kind::Folder : DirEntry::Kind::File;
}

DirEntry EntryFrom(const WIN32_FIND_DATAW& data) {
  DirEntry e;
  e.name = ProgramFromWide(data.cFileName);
  e.attributes = data.dwFileAttributes &
                 (AttrReadOnly | AttrHidden | AttrSystem | AttrDirectory | AttrArchive);
  e.lastWriteTime = FileTimeValue(data.ftLastWriteTime);
  // The listing's own times, exact to their 100 ns: no further call per file.
  auto ns = [](int64_t fileTime) { return fileTime == 0 ? 0 : (fileTime - 116444736000000000LL) * 100; };
  e.writeTimeNs = ns(e.lastWriteTime);
  e.changeTimeNs = ns(FileTimeValue(data.ftCreationTime));
  e.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  e.kind = KindOf(data.dwFileAttributes);
  e.described = true;
  return e;
}

HANDLE FindFirst(const std::wstring& path, WIN32_FIND_DATAW& data) {
  return FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                          FIND_FIRST_EX_LARGE_FETCH);
}

bool IsDriveRoot(std::string_view folder) {
  return folder.size() == 3 && folder[1] == ':' && folder[2] == '\\';
}

bool IsDots(std::string_view name) { return name == "." || name == ".."; }

// Byte order of the names, "." and ".." first, whatever order the file system uses.
void SortListing(std::vector<DirEntry>& out) {
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
    bool da = IsDots(a.name), db = IsDots(b.name);
    if (da != db) return da;
    return a.name < b.name;
  });
}

// The walk's listing: every entry with its change time and file number, which
// FindFirstFile does not give, through the folder's own handle in a few calls. False with
// supported false where the file system does not list so (the caller lists the usual way).
bool ListWithIds(std::string_view folder, std::vector<DirEntry>& out, bool& supported) {
  supported = false;
  std::string path(folder);
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  HANDLE h = CreateFileW(ApiPath(path).c_str(), FILE_LIST_DIRECTORY,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const uint64_t volume = GetFileInformationByHandle(h, &info) ? info.dwVolumeSerialNumber : 0;
  thread_local std::vector<LONGLONG> buffer(64 * 1024 / sizeof(LONGLONG));  // 8-byte aligned
  const bool root = IsDriveRoot(folder);
  auto ns = [](int64_t fileTime) { return fileTime == 0 ? 0 : (fileTime - 116444736000000000LL) * 100; };
  for (bool first = true;; first = false) {
    if (!GetFileInformationByHandleEx(h, first ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo,
                                      buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(LONGLONG)))) {
      const DWORD error = GetLastError();
      CloseHandle(h);
      if (error == ERROR_NO_MORE_FILES) break;
      if (first && error != ERROR_ACCESS_DENIED && error != ERROR_FILE_NOT_FOUND &&
          error != ERROR_PATH_NOT_FOUND)
        return false;  // not listed so here
      supported = true;
      return Fail(error);  // a listing that breaks off is a failure, never the end of the folder
    }
    for (const char* p = reinterpret_cast<const char*>(buffer.data());;) {
      const auto* d = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(p);
      DirEntry e;
      e.name = ProgramFromWide(std::wstring_view(d->FileName, d->FileNameLength / sizeof(WCHAR)));
      e.attributes = d->FileAttributes & (AttrReadOnly | AttrHidden | AttrSystem | AttrDirectory | AttrArchive);
      e.lastWriteTime = d->LastWriteTime.QuadPart;
      e.writeTimeNs = ns(d->LastWriteTime.QuadPart);
      e.changeTimeNs = ns(d->ChangeTime.QuadPart);
      e.size = (e.attributes & AttrDirectory) ? 0 : static_cast<uint64_t>(d->EndOfFile.QuadPart);
      e.fileId = {volume, static_cast<uint64_t>(d->FileId.QuadPart)};
      e.kind = KindOf(d->FileAttributes);
      e.described = true;
      // A junction or link shows its own number, not its target's: the walk asks for it.
      if ((e.attributes & AttrDirectory) && !(d->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
          !IsDots(e.name))
        e.folder = e.fileId;
      if (!(root && IsDots(e.name))) out.push_back(std::move(e));
      if (d->NextEntryOffset == 0) break;
      p += d->NextEntryOffset;
    }
  }
  supported = true;
  SortListing(out);
  return true;
}

// FindFirstFile's listing of "<folder>\<pattern>", unsorted; no test's fault asked.
bool ListMatching(std::string_view folderAndPattern, std::vector<DirEntry>& out) {
  size_t cut = folderAndPattern.find_last_of("\\:");
  std::string_view folder = folderAndPattern.substr(0, cut == std::string_view::npos ? 0 : cut + 1);
  std::string_view pattern = folderAndPattern.substr(folder.size());
  // Wildcards cannot be resolved by the name rule: the pattern is taken as it reads.
  std::wstring host = win::ApiPath(HostPath(folder) + win::WideFromCp1252(pattern));
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirst(host, data);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || Fail(error);  // not found: nothing matches
  }
  bool root = IsDriveRoot(folder);
  do {
    DirEntry e = EntryFrom(data);
    if (!(root && IsDots(e.name))) out.push_back(std::move(e));
  } while (FindNextFileW(find, &data));
  // A listing that breaks off is a failure, never the end of the folder.
  const DWORD error = GetLastError();
  FindClose(find);
  if (error != ERROR_NO_MORE_FILES) return Fail(error);
  SortListing(out);
  return true;
}

}  // namespace

bool ListFolder(std::string_view folderAndPattern, std::vector<DirEntry>& out) {
  out.clear();
  const InjectedFault fault = AskFaultHook(FileCall::List, folderAndPattern);
  if (fault.kind != FailKind::None && fault.after == 0) return FailInjected(fault);
  if (!ListMatching(folderAndPattern, out)) return false;
  if (fault.kind == FailKind::None) return true;
  if (out.size() > fault.after) out.resize(fault.after);
  return FailInjected(fault);
}

// ---------------------------------------------------------------- folders for a walk
// The listing brings every entry's data along, its change time and number too where the
// file system lists them, in a few calls: a folder is listed whole when it is opened, and
// its names are opened by their paths.
struct Folder {
  std::string program;  // ends in a backslash
  std::vector<DirEntry> entries;
  size_t next = 0;
  bool brokeOff = false;  // the listing failed after its entries
  FileFailure failure;
};

Folder* OpenFolder(std::string_view folderPath) {
  auto folder = std::make_unique<Folder>();
  folder->program = folderPath;
  if (folder->program.empty() || folder->program.back() != '\\') folder->program += '\\';
  const std::string all = folder->program + '*';
  const InjectedFault fault = AskFaultHook(FileCall::List, all);
  if (fault.kind != FailKind::None && fault.after == 0) {
    FailInjected(fault);
    return nullptr;
  }
  bool supported = false;
  std::vector<DirEntry>& out = folder->entries;
  bool listed = ListWithIds(folder->program, out, supported);
  if (!supported) {
    out.clear();
    listed = ListMatching(all, out);
    // Without a change time of its own an entry's stamp shows no change: never trusted.
    for (DirEntry& e : out) e.writeTimeNs = e.changeTimeNs = 0;
  }
  if (!listed) return nullptr;
  std::erase_if(out, [](const DirEntry& e) { return IsDots(e.name); });
  if (fault.kind != FailKind::None) {
    if (out.size() > fault.after) out.resize(fault.after);
    folder->brokeOff = true;
    folder->failure = {fault.kind, InjectedReason(fault.kind)};
  }
  return folder.release();
}

Folder* OpenFolderAt(Folder* parent, DirEntry& sub, bool) {
  return parent ? OpenFolder(parent->program + sub.name) : nullptr;
}

void CloseFolder(Folder* folder) { delete folder; }

Next NextEntry(Folder* folder, DirEntry& out) {
  if (folder->next < folder->entries.size()) {
    out = std::move(folder->entries[folder->next++]);
    return Next::Entry;
  }
  if (!folder->brokeOff) return Next::End;
  NoteFileFailure(folder->failure.kind, folder->failure.reason);
  return Next::Failed;
}

bool DescribeAt(Folder* folder, DirEntry& entry) {
  if (entry.described) return true;
  std::string name = entry.name;
  if (!FindEntry(folder->program + name, entry)) return false;
  entry.name = std::move(name);
  return true;
}

// Asking names one by one saves nothing where a listing brings all their data in a few
// calls, and FindFirstFile gives neither change time nor number: the caller lists.
bool LookUpAt(Folder*, std::string_view, DirEntry&) { return false; }

File* OpenFileAt(Folder* folder, DirEntry& entry, bool) {
  return OpenFile(folder->program + entry.name, OpenMode::Read);
}

bool FindEntry(std::string_view path, DirEntry& out) {
  const InjectedFault fault = AskFaultHook(FileCall::Stat, path);
  if (fault.kind != FailKind::None) return FailInjected(fault);
  if (path.find_first_of("*?") != std::string_view::npos) return Fail(ERROR_INVALID_NAME);
  // A folder named with its trailing backslash is found by its name as well.
  if (path.size() > 3 && path.back() == '\\') path.remove_suffix(1);
  std::wstring host = ApiPath(path);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirst(host, data);
  if (find != INVALID_HANDLE_VALUE) {
    FindClose(find);
    out = EntryFrom(data);
    return true;
  }
  // A drive's root has no entry of its own to find.
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExW(host.c_str(), GetFileExInfoStandard, &info)) return Fail(GetLastError());
  out = DirEntry{};
  out.name = std::string(path);
  out.attributes = info.dwFileAttributes & (AttrReadOnly | AttrHidden | AttrSystem | AttrDirectory |
                                            AttrArchive);
  out.lastWriteTime = FileTimeValue(info.ftLastWriteTime);
  return true;
}

bool GetFolderId(std::string_view folder, FolderId& out) {
  const InjectedFault fault = AskFaultHook(FileCall::Stat, folder);
  if (fault.kind != FailKind::None) return FailInjected(fault);
  std::string path(folder);
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  // Opening follows junctions and links, so a loop back to an ancestor shows the
  // ancestor's identity.
  HANDLE h = CreateFileW(ApiPath(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail(GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(h, &info);
  const DWORD error = GetLastError();
  CloseHandle(h);
  if (!ok) return Fail(error);
  out.volume = info.dwVolumeSerialNumber;
  out.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

std::string HostPathUtf8(std::string_view path) { return win::Utf8FromWide(HostPath(path)); }

// Program paths are Windows paths already: only the encoding changes, from UTF-8 to
// the name rule. A relative or drive-relative text is no host path.
std::string ProgramPathFromHost(std::string_view hostPath) {
  const bool drive = hostPath.size() >= 3 && hostPath[1] == ':' &&
                     (hostPath[2] == '\\' || hostPath[2] == '/') &&
                     ((hostPath[0] >= 'A' && hostPath[0] <= 'Z') || (hostPath[0] >= 'a' && hostPath[0] <= 'z'));
  const bool share = hostPath.substr(0, 2) == "\\\\";
  if (!drive && !share) return {};
  std::wstring wide;
  if (!win::WideFromUtf8(hostPath, wide)) return {};
  return ProgramFromWide(wide);
}

File* OpenFile(std::string_view path, OpenMode mode, std::string* reason) {
  InjectedFault readFault;
  if (mode == OpenMode::Read && !AllowInjectedOpen(path, readFault, reason)) return nullptr;
  DWORD access = GENERIC_READ, share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        disposition = OPEN_EXISTING;
  // The program's own files: a link in their place is not followed (read) or goes (written).
  if (mode != OpenMode::Read) {
    const DWORD attributes = GetFileAttributesW(ApiPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      if (mode == OpenMode::ReadOwn || !DeleteFileW(ApiPath(path).c_str())) {
        SetReason(reason, ERROR_CANT_ACCESS_FILE);
        return nullptr;
      }
    }
  }
  if (mode == OpenMode::Create) {
    access = GENERIC_WRITE;
    share = FILE_SHARE_READ;
    disposition = CREATE_ALWAYS;
  } else if (mode == OpenMode::Append) {
    access = FILE_APPEND_DATA | SYNCHRONIZE;
    share = FILE_SHARE_READ;
  }
  HANDLE h = CreateFileW(ApiPath(path).c_str(), access, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    SetReason(reason, GetLastError());
    return nullptr;
  }
  return new File{h, readFault};
}

bool ReadFile(File* f, void* buf, size_t len, size_t& got, std::string* reason) {
  got = 0;
  if (!AllowInjectedRead(f->fault, f->delivered, len, reason)) return false;
  DWORD n = 0;
  DWORD want = static_cast<DWORD>(std::min<size_t>(len, 1u << 30));
  if (!::ReadFile(f->handle, buf, want, &n, nullptr)) {
    SetReason(reason, GetLastError());
    return false;
  }
  got = n;
  f->delivered += n;
  return true;
}

bool WriteFile(File* f, const void* data, size_t len, std::string* reason) {
  const char* p = static_cast<const char*>(data);
  while (len > 0) {
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(len, 1u << 30));
    if (!::WriteFile(f->handle, p, want, &n, nullptr)) {
      SetReason(reason, GetLastError());
      return false;
    }
    p += n;
    len -= n;
  }
  return true;
}

int64_t FileSize(File* f) {
  LARGE_INTEGER size;
  return GetFileSizeEx(f->handle, &size) ? size.QuadPart : -1;
}

// Ctrl+C and Ctrl+Break are keys on this console; closing it ends the process the
// system's own way, with no handler of ours to write a line.
void NoteEndingSignal(File*, std::string_view) {}

bool CloseFile(File* f, std::string* reason) {
  if (!f) return true;
  bool ok = CloseHandle(f->handle);
  if (!ok) SetReason(reason, GetLastError());
  delete f;
  return ok;
}

bool DeleteFile(std::string_view path) { return DeleteFileW(ApiPath(path).c_str()); }

namespace {

// The file an existing path ends at, through any links; false when it leads nowhere.
bool FinalPath(const std::wstring& path, std::wstring& out) {
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::wstring final(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), 0);
  if (n >= final.size()) {
    final.resize(n);
    n = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), 0);
  }
  CloseHandle(h);
  out = n == 0 || n >= final.size() ? path : final.substr(0, n);
  return true;
}

bool WriteAndFlush(HANDLE h, std::string_view content, std::string* reason, Sync sync) {
  File f{h};
  if (!WriteFile(&f, content.data(), content.size(), reason)) return false;
  if (SetEndOfFile(h) && (sync == Sync::WholeOnly || FlushFileBuffers(h))) return true;
  SetReason(reason, GetLastError());
  return false;
}

bool RewriteInPlace(const std::wstring& target, std::string_view content, std::string* reason,
                    Sync sync) {
  HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         sync == Sync::Durable ? FILE_FLAG_WRITE_THROUGH : 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    SetReason(reason, GetLastError());
    return false;
  }
  bool ok = WriteAndFlush(h, content, reason, sync);
  CloseHandle(h);
  return ok;
}

}  // namespace

bool RewriteFile(std::string_view path, std::string_view content, std::string* reason, Sync sync,
                 Links links) {
  std::wstring target = ApiPath(path);
  const DWORD own = GetFileAttributesW(target.c_str());
  bool exists = own != INVALID_FILE_ATTRIBUTES;
  // The new file takes a link's place; its target stays as it is.
  if (exists && links == Links::Replaced && (own & FILE_ATTRIBUTE_REPARSE_POINT)) {
    if (!DeleteFileW(target.c_str()) && !RemoveDirectoryW(target.c_str())) {
      SetReason(reason, GetLastError());
      return false;
    }
    exists = false;
  }
  if (exists && !FinalPath(target, target)) {  // a link that leads nowhere
    SetReason(reason, GetLastError());
    return false;
  }
  const DWORD targetAttributes = exists ? GetFileAttributesW(target.c_str()) : 0;
  if (targetAttributes == INVALID_FILE_ATTRIBUTES ||
      (targetAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    SetReason(reason, targetAttributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_ACCESS_DENIED);
    return false;
  }
  // The new file takes the old one's hidden, system and archive marks.
  const DWORD keep = exists ? targetAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                  FILE_ATTRIBUTE_ARCHIVE)
                            : 0;
  const std::wstring trial = target + L".$$$";
  HANDLE h = CreateFileW(trial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         (keep ? keep : FILE_ATTRIBUTE_NORMAL) |
                             (sync == Sync::Durable ? FILE_FLAG_WRITE_THROUGH : 0),
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (exists && error == ERROR_ACCESS_DENIED) return RewriteInPlace(target, content, reason, sync);
    SetReason(reason, error);
    return false;
  }
  bool ok = WriteAndFlush(h, content, reason, sync);
  CloseHandle(h);
  const DWORD how = MOVEFILE_REPLACE_EXISTING | (sync == Sync::Durable ? MOVEFILE_WRITE_THROUGH : 0);
  if (ok && MoveFileExW(trial.c_str(), target.c_str(), how))
    return true;
  if (ok) SetReason(reason, GetLastError());
  DeleteFileW(trial.c_str());
  return false;
}

}  // namespace plat
