// drive_list.cpp - per-drive information for the chooser's drive lines.
#include "chooser/drive_list.h"

#include "base/short_text.h"
#include "base/texts.h"
#include "platform/platform.h"


namespace {

// Builds the chooser's 26 drive records by asking the system in stages: the presence mask, then
// the type, then label and space. An absent drive, or one of removable, CD-ROM or unknown type,
// ends the query early and leaves the later fields at their defaults.
constexpr size_t kLabelLimit = 80;
// The system's drive type codes.
constexpr int kRemovable = 2, kFixed = 3, kNetwork = 4, kCdRom = 5, kRamDisk = 6;

}  // namespace

std::string DriveTypeName(int typeCode) {
  // Bit 7 is masked off, so 0x83 counts as 3, a fixed drive.
  switch (typeCode & 0x7F) {
    case kRemovable: return std::string(Text(Tx::DriveRemovable));
    case kFixed: return std::string(Text(Tx::DriveFixed));
    case kNetwork: return std::string(Text(Tx::DriveNetwork));
    case kCdRom: return std::string(Text(Tx::DriveCdRom));
    case kRamDisk: return std::string(Text(Tx::DriveRam));
    default: return "";
  }
}

DriveInfo GetDriveInfo(char letter) {
  letter = static_cast<char>(UpperCp1252(static_cast<unsigned char>(letter)));
  DriveInfo info;
  // The range check comes first and keeps the shift between 0 and 25.
  if (letter < 'A' || letter > 'Z' || !(plat::LogicalDriveMask() & (1u << (letter - 'A'))))
    return info;
  info.Letter = static_cast<char16_t>(letter);
  const int type = plat::DriveType(letter) & 0x7F;
  info.TypeName = DriveTypeName(type);
  // Removable and CD-ROM drives are never asked more, so no medium is needed to list them.
  if (type == kRemovable || type == kCdRom || info.TypeName.empty()) return info;
  std::string label;
  if (plat::VolumeLabel(letter, label)) info.VolumeLabel = label.substr(0, kLabelLimit);
  // -1 marks a failed query; 0 would read as "not checked" in DriveSpaceText.
  if (!plat::DiskSpace(letter, info.TotalBytes, info.FreeBytes)) {
    info.TotalBytes = -1;
    info.FreeBytes = -1;
  }
  return info;
}

DriveList FillDriveList() {
  DriveList drives;
  for (int i = 0; i < 26; ++i) drives[static_cast<size_t>(i)] = GetDriveInfo(static_cast<char>('A' + i));
  return drives;
}
