// The rerun's trust rule.
#include "conversion/rerun_trust.h"

#include <array>

#include "platform/platform.h"

StampTrust TrustOf(std::string_view fileSystem, bool network) {
  StampTrust trust;
  if (network) return trust;
  // Their times have nanoseconds, a change time of their own, and file numbers that stay
  // with a file across mounts; a folder's times change with every name in it.
  static constexpr std::array<std::string_view, 13> kLocal = {
      "ext2", "ext3", "ext4", "xfs", "btrfs", "tmpfs", "zfs", "f2fs", "jfs", "reiserfs",
      "bcachefs", "ntfs3", "nilfs2"};
  for (std::string_view local : kLocal)
    if (fileSystem == local) trust.Files = trust.Folders = trust.ChangeTimes = true;
  // Files as their layer shows them; a folder's times are those of its upper copy, which a
  // change in the lower layer does not touch.
  if (fileSystem == "overlay") trust.Files = trust.ChangeTimes = true;
  // The Windows listing gives NTFS's and ReFS's change time and file number (where it
  // cannot, its entries come without times and are read again).
  if (plat::kWindows && (fileSystem == "NTFS" || fileSystem == "ReFS"))
    trust.Files = trust.Folders = trust.ChangeTimes = true;
  return trust;
}

ReadAgain CompareStamps(const FileStamp& kept, const FileStamp& now, bool folder,
                        const StampTrust& trust, int64_t trustedBefore) {
  if (!(folder ? trust.Folders : trust.Files)) return ReadAgain::FileSystem;
  if (now.WriteNs == 0 || kept.WriteNs == 0) return ReadAgain::UnknownTime;
  if (now.WriteNs >= trustedBefore || (trust.ChangeTimes && now.ChangeNs >= trustedBefore))
    return ReadAgain::Racy;
  if (now.Size != kept.Size) return ReadAgain::Size;
  if (now.WriteNs != kept.WriteNs) return ReadAgain::WriteTime;
  if (trust.ChangeTimes && now.ChangeNs != kept.ChangeNs) return ReadAgain::ChangeTime;
  // The device number is not compared: a disk plugged in again gets another one, its
  // files keep their numbers.
  if (now.Index != kept.Index) return ReadAgain::FileNumber;
  return ReadAgain::No;
}
