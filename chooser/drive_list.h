// drive_list.h - the chooser's drive lines: type, label and space of each drive.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct DriveInfo {
  char16_t Letter = 0;  // 0: not present
  std::string TypeName;
  std::string VolumeLabel;
  int64_t TotalBytes = 0;
  int64_t FreeBytes = 0;
};
using DriveList = std::array<DriveInfo, 26>;  // A to Z

std::string DriveTypeName(int typeCode);
DriveInfo GetDriveInfo(char letter);
// Every drive's line as the system shows it now (the chooser asks again at each drive list).
DriveList FillDriveList();
