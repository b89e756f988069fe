// rerun_trust.h - when a rerun may take what a file gave (or the names a folder held)
// from the kept file instead of reading it again. The kept stamp and the one the listing
// shows are compared field by field, each field only as far as the start folder's file
// system can show a change in it; every "read again" has its named reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/conversion_steps.h"

// What the start folder's file system shows of a change, fixed at the start of a run.
struct StampTrust {
  bool Files = false;        // a file's size and times show every change of its content
  bool Folders = false;      // a folder's times show every name added, removed or renamed
  bool ChangeTimes = false;  // the change time is its own, not the last-write time again
};
// The trust a file system of that type earns. Only local disk file systems that keep a
// change time of their own and stable file numbers are trusted (on Windows NTFS and
// ReFS); a share, FUSE, FAT and anything unknown are read whole, overlayfs's folders
// listed every time.
StampTrust TrustOf(std::string_view fileSystem, bool network);

enum class ReadAgain : uint8_t {
  No,           // as it was: the kept file gives it
  FileSystem,   // the file system cannot show a change in such an entry
  UnknownTime,  // the listing gave no time
  Racy,         // written or changed so close to the kept run that a change could share its stamp
  Size,
  WriteTime,
  ChangeTime,
  FileNumber,   // another file now has the name (moved, swapped, put in place anew)
};
// trustedBefore: a time written or changed at or after this is racy (the kept run's start,
// on the file system's clock, less a margin).
ReadAgain CompareStamps(const FileStamp& kept, const FileStamp& now, bool folder,
                        const StampTrust& trust, int64_t trustedBefore);
