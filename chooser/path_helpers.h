// path_helpers.h - the start folder and drives seen at start, path splitting and
// normalising, the existence test and per-drive information.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

extern std::string StartFolder;  // current folder at start, ends in a backslash
extern char StartDrive;
extern std::bitset<256> DriveSet;  // drive letters present at start

struct DriveInfo {
  char16_t Letter = 0;  // 0: not present
  std::string TypeName;
  std::string VolumeLabel;
  int64_t TotalBytes = 0;
  int64_t FreeBytes = 0;
};
extern std::array<DriveInfo, 26> DriveList;

struct SplitPath {
  std::string folder, name, extension;
};

void InitPathHelpers();
SplitPath SplitFileName(std::string_view path);
std::string NormalizeSearchPath(std::string_view typed);
bool PathExists(std::string_view path);
std::string DriveTypeName(int typeCode);
DriveInfo GetDriveInfo(char letter);
void FillDriveList();
