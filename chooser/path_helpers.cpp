// path_helpers.cpp - start folder and drives, path splitting and normalising, the
// existence test and per-drive information.
#include "chooser/path_helpers.h"

#include "platform/platform.h"
#include "settings/short_text.h"

// Holds the folder and drives seen at start and answers path questions from them. InitPathHelpers
// must run first: NormalizeSearchPath falls back on StartFolder, and PathExists looks drive roots
// up in DriveSet. GetDriveInfo instead asks the platform for the present drives, and FillDriveList
// stores its 26 results in the global DriveList, so that table is as old as its last fill.
std::string StartFolder;
char StartDrive = 0;
std::bitset<256> DriveSet;
std::array<DriveInfo, 26> DriveList;

namespace {

constexpr size_t kLabelLimit = 80;

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

void InitPathHelpers() {
  StartFolder = plat::CurrentFolder();
  if (StartFolder.empty() || StartFolder.back() != '\\') StartFolder += '\\';
  StartDrive = UpperAscii(StartFolder[0]);
  DriveSet.reset();
  uint32_t mask = plat::LogicalDriveMask();
  for (int i = 0; i < 26; ++i)
    if (mask & (1u << i)) DriveSet.set(static_cast<size_t>('A' + i));
}

// The folder runs through the last backslash or colon and is closed with a backslash, so
// "C:FILE.TXT" gives "C:\", "FILE" and ".TXT". With several dots the last one starts the
// extension.
SplitPath SplitFileName(std::string_view path) {
  SplitPath out;
  size_t cut = path.find_last_of("\\:");
  size_t nameStart = cut == std::string_view::npos ? 0 : cut + 1;
  out.folder = path.substr(0, nameStart);
  if (!out.folder.empty() && out.folder.back() != '\\') out.folder += '\\';
  std::string_view name = path.substr(nameStart);
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    out.extension = name.substr(dot);
    name = name.substr(0, dot);
  }
  out.name = name;
  return out;
}

// "D:FOO" has no dot, so it counts as a folder and becomes "D:FOO\", then "D:\FOO\". With a dot
// and no final backslash, the part after the last separator is dropped as a file name. Without a
// drive in front, the result is StartFolder.
std::string NormalizeSearchPath(std::string_view typed) {
  std::string text = UpperShort(typed);
  if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') text += ":\\";
  if (text.find('.') == std::string::npos && (text.empty() || text.back() != '\\'))
    text += '\\';
  std::string folder = UpperShort(SplitFileName(text).folder);
  if (folder.size() < 2 || folder[1] != ':') folder = StartFolder;
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  if (folder.size() >= 3 && folder[1] == ':' && folder[2] != '\\')
    folder = folder.substr(0, 2) + '\\' + folder.substr(2);
  return folder;
}

bool PathExists(std::string_view path) {
  if (path.empty() || path.find_first_of("*?") != std::string_view::npos) return false;
  // Drive forms such as "C:" and "C:\" are answered from the set taken at start. The unsigned cast
  // keeps the index within 0 to 255.
  if (path.size() <= 3 && path.size() >= 2 && path[1] == ':')
    return DriveSet.test(static_cast<unsigned char>(UpperAscii(path[0])));
  if (path.back() == '\\') path.remove_suffix(1);
  plat::DirEntry entry;
  return plat::FindEntry(path, entry);
}

std::string DriveTypeName(int typeCode) {
  // Bit 7 is dropped first, so 0x83 reads as 3.
  switch (typeCode & 0x7F) {
    case 2: return "DiskLw";
    case 3: return "Platte";
    case 4: return "NetzLw";
    case 5: return "CD-ROM";
    case 6: return "RAM Lw";
    default: return "";
  }
}

DriveInfo GetDriveInfo(char letter) {
  letter = UpperAscii(letter);
  DriveInfo info;
  if (letter < 'A' || letter > 'Z' || !(plat::LogicalDriveMask() & (1u << (letter - 'A'))))
    return info;
  info.Letter = static_cast<char16_t>(letter);
  info.TypeName = DriveTypeName(plat::DriveType(letter));
  // Removable and CD-ROM drives are never asked more, so no medium is needed to list them.
  if (info.TypeName == "DiskLw" || info.TypeName == "CD-ROM" || info.TypeName.empty())
    return info;
  std::string label;
  if (plat::VolumeLabel(letter, label)) info.VolumeLabel = label.substr(0, kLabelLimit);
  if (!plat::DiskSpace(letter, info.TotalBytes, info.FreeBytes)) {
    info.TotalBytes = -1;
    info.FreeBytes = -1;
  }
  return info;
}

void FillDriveList() {
  for (int i = 0; i < 26; ++i) DriveList[static_cast<size_t>(i)] = GetDriveInfo(static_cast<char>('A' + i));
}
