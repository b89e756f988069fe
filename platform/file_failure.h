// file_failure.h - the kinds of file failures, shared by both backends: the system's
// error codes sorted into kinds, the failure of this thread, and the hook through which
// a test file layer (platform/memory/fault_files.h) makes calls fail or stall. Private
// to platform/ and its tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace plat {

// errno values and Windows error codes in kinds: missing names are gone, refused
// access is denied, anything else (EIO, ENOTCONN, ERROR_NETNAME_DELETED ...) is an
// input/output error.
FailKind FailKindOfErrno(int err);
FailKind FailKindOfWin32Error(uint32_t code);

// Records the failure of the calling thread's last file call; returns false for the
// caller's "return Fail(...)".
bool NoteFileFailure(FailKind kind, std::string reason);

// ---- the test hook
enum class FileCall : uint8_t {
  List,  // ListFolder
  Open,  // OpenFile for reading
  Read,  // ReadFile of a file opened for reading; asked once, when it opens
  Stat,  // FindEntry, GetFolderId
};
// What the hook wants of one call: nothing (kind None), or to fail with kind after
// `after` entries (List) or bytes (Read); Open and Stat fail at once.
struct InjectedFault {
  FailKind kind = FailKind::None;
  size_t after = 0;
};
// Asked with the call and its program path; may block to hold the call back.
using FaultHook = InjectedFault (*)(FileCall call, std::string_view path);
void SetFaultHook(FaultHook hook);
// What the hook wants of this call; no fault when none is set.
InjectedFault AskFaultHook(FileCall call, std::string_view path);
bool FaultHookSet();
// The reason text of an injected fault.
std::string InjectedReason(FailKind kind);
// An open to read as the hook wants it: false, the failure noted, when it is to fail;
// else readFault is what its reads are to meet.
bool AllowInjectedOpen(std::string_view path, InjectedFault& readFault, std::string* reason);
// A read under readFault: false, the failure noted, once `after` bytes are delivered;
// else len is cut to what may still come.
bool AllowInjectedRead(const InjectedFault& readFault, size_t delivered, size_t& len,
                       std::string* reason);

// ---- a file system imitated by a test: what the layer tells of names and stamps as
// another kind of file system would show it, over the real files.
struct Imitation {
  std::string name;  // the type FolderFileSystem gives; empty: the real one
  bool network = false;
  bool noChangeTime = false;       // the change time is the last-write time (sshfs, FAT)
  bool wholeSeconds = false;       // times without their sub-second part
  bool frozenFolderTimes = false;  // a folder's times never change
  uint64_t renumber = 0;           // added to every file number (a mount that numbers anew)
  uint64_t revolume = 0;           // added to every device number (a disk plugged in again)
};
// The imitation in force from now on; nullptr: none. The caller keeps it alive meanwhile.
void SetImitation(const Imitation* imitation);
// What FolderFileSystem gives under the imitation; the real answer when there is none.
void ImitatedFileSystem(FileSystemInfo& out);
// An entry's stamps as the imitated file system shows them.
void ImitatedStamps(DirEntry& entry);

}  // namespace plat
