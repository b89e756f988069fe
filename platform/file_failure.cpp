// file_failure.cpp - error codes in kinds, the failure of each thread, the test hook.
#include "platform/file_failure.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace plat {

// Sorts system error codes into the kinds callers act on, keeps each thread's last failure, and
// lets tests make calls fail or alter what entries show. A read-only open goes through
// AllowInjectedOpen, whose readFault then governs every AllowInjectedRead on that file. The
// failure record is thread-local, while the hook and the imitation are process-wide atomics that
// hold plain pointers and own nothing.
FailKind FailKindOfErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:         // a link that leads round in circles leads nowhere
    case ENAMETOOLONG:
    case EISDIR:        // a folder where a file was named: no such file
      return FailKind::Gone;
    case EACCES:
    case EPERM:
      return FailKind::Denied;
    default:
      return FailKind::InputOutput;
  }
}

FailKind FailKindOfWin32Error(uint32_t code) {
  // The codes by number: this file is built without windows.h.
  struct Known {
    uint32_t code;
    FailKind kind;
  };
  static constexpr Known kKnown[] = {
      {2, FailKind::Gone},      // ERROR_FILE_NOT_FOUND
      {3, FailKind::Gone},      // ERROR_PATH_NOT_FOUND
      {15, FailKind::Gone},     // ERROR_INVALID_DRIVE
      {123, FailKind::Gone},    // ERROR_INVALID_NAME
      {161, FailKind::Gone},    // ERROR_BAD_PATHNAME
      {206, FailKind::Gone},    // ERROR_FILENAME_EXCED_RANGE
      {267, FailKind::Gone},    // ERROR_DIRECTORY
      {1921, FailKind::Gone},   // ERROR_CANT_RESOLVE_FILENAME
      {5, FailKind::Denied},    // ERROR_ACCESS_DENIED
      {32, FailKind::Denied},   // ERROR_SHARING_VIOLATION
      {33, FailKind::Denied},   // ERROR_LOCK_VIOLATION
      {1920, FailKind::Denied}, // ERROR_CANT_ACCESS_FILE
  };
  for (const Known& k : kKnown)
    if (k.code == code) return k.kind;
  // An unlisted code counts as an input/output error, so an unfamiliar failure is not mistaken for
  // a missing folder.
  return FailKind::InputOutput;
}

namespace {
thread_local FileFailure tFailure;
std::atomic<FaultHook> gHook{nullptr};
}  // namespace

// The reference is to the calling thread's own record, which its next NoteFileFailure overwrites;
// copy it to keep it.
const FileFailure& LastFileFailure() { return tFailure; }

bool NoteFileFailure(FailKind kind, std::string reason) {
  tFailure.kind = kind;
  tFailure.reason = std::move(reason);
  return false;
}

void SetFaultHook(FaultHook hook) { gHook.store(hook); }

InjectedFault AskFaultHook(FileCall call, std::string_view path) {
  // Loaded once into a local, so a hook cleared by another thread between the test and the call
  // cannot lead to a null call.
  FaultHook hook = gHook.load(std::memory_order_relaxed);
  return hook ? hook(call, path) : InjectedFault{};
}

bool FaultHookSet() { return gHook.load(std::memory_order_relaxed) != nullptr; }

namespace {
std::atomic<const Imitation*> gImitation{nullptr};
}  // namespace

void SetImitation(const Imitation* imitation) { gImitation.store(imitation); }

void ImitatedFileSystem(FileSystemInfo& out) {
  const Imitation* im = gImitation.load();
  // Without a name the network flag is ignored too.
  if (!im || im->name.empty()) return;
  out.name = im->name;
  out.network = im->network;
}

void ImitatedStamps(DirEntry& entry) {
  const Imitation* im = gImitation.load();
  if (!im) return;
  constexpr int64_t kSecond = 1'000'000'000;
  if ((entry.attributes & AttrDirectory) && im->frozenFolderTimes) {
    entry.writeTimeNs = entry.changeTimeNs = 1'000'000'000 * kSecond;  // 2001
    // FILETIME counts 100 ns units from 1601, so the 1970 offset is added: 10^18 ns / 100 gives
    // 126444736000000000.
    entry.lastWriteTime = 116444736000000000LL + entry.writeTimeNs / 100;
  }
  if (im->wholeSeconds) {
    entry.writeTimeNs -= entry.writeTimeNs % kSecond;
    entry.changeTimeNs -= entry.changeTimeNs % kSecond;
    entry.lastWriteTime -= entry.lastWriteTime % 10'000'000;
  }
  if (im->noChangeTime) entry.changeTimeNs = entry.writeTimeNs;
  for (FolderId* id : {&entry.folder, &entry.fileId}) {
    // All zeros means the identity is unknown; shifting it would make it look like a real one.
    if (*id == FolderId{}) continue;
    id->index += im->renumber;
    id->volume += im->revolume;
  }
}

std::string InjectedReason(FailKind kind) {
  switch (kind) {
    case FailKind::Gone: return "No such file or directory (injected)";
    case FailKind::Denied: return "Permission denied (injected)";
    default: return "Input/output error (injected)";
  }
}

bool AllowInjectedOpen(std::string_view path, InjectedFault& readFault, std::string* reason) {
  const InjectedFault fault = AskFaultHook(FileCall::Open, path);
  if (fault.kind != FailKind::None) {
    NoteFileFailure(fault.kind, InjectedReason(fault.kind));
    if (reason) *reason = InjectedReason(fault.kind);
    return false;
  }
  // Asked here, once per file, so a Read rule's skip counts opens and its hold blocks the open.
  readFault = AskFaultHook(FileCall::Read, path);
  return true;
}

bool AllowInjectedRead(const InjectedFault& readFault, size_t delivered, size_t& len,
                       std::string* reason) {
  if (readFault.kind == FailKind::None) return true;
  // Checked before the subtraction below, which would otherwise wrap. With after = 100, delivered
  // = 96 and len = 16, len becomes 4; the next call, at 100, fails.
  if (delivered >= readFault.after) {
    NoteFileFailure(readFault.kind, InjectedReason(readFault.kind));
    if (reason) *reason = InjectedReason(readFault.kind);
    return false;
  }
  len = std::min(len, readFault.after - delivered);
  return true;
}

}  // namespace plat
