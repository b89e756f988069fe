// path_helpers.cpp - start folder and drives, path splitting and normalising, and the
// existence tests.
#include "base/path_helpers.h"

#include <algorithm>

#include "base/short_text.h"
#include "platform/platform.h"

std::string StartFolder;
std::bitset<256> DriveSet;

namespace {

// Start paths may be as long as a chooser record holds.
constexpr size_t kMaxStartPath = 255;

std::string UpperPath(std::string_view text) {
  return cp::UpperCp1252Text(text.substr(0, std::min(text.size(), kMaxStartPath)));
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Empty, or a wildcard: no one entry.
bool NamesNoEntry(std::string_view path) {
  return path.empty() || path.find_first_of("*?") != std::string_view::npos;
}

bool IsDrivePath(std::string_view path) {
  return path.size() <= 3 && path.size() >= 2 && path[1] == ':';
}

// PathExists, with the entry found for a path that is no drive.
bool LookUpPath(std::string_view path, plat::DirEntry& entry) {
  if (NamesNoEntry(path)) return false;
  if (IsDrivePath(path)) return DriveSet.test(static_cast<unsigned char>(UpperAscii(path[0])));
  if (path.back() == '\\') path.remove_suffix(1);
  return plat::FindEntry(path, entry);
}

}  // namespace

void InitPathHelpers() {
  StartFolder = plat::CurrentFolder();
  if (StartFolder.empty() || StartFolder.back() != '\\') StartFolder += '\\';
  DriveSet.reset();
  uint32_t mask = plat::LogicalDriveMask();
  for (int i = 0; i < 26; ++i)
    if (mask & (1u << i)) DriveSet.set(static_cast<size_t>('A' + i));
}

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

std::string NormalizeSearchPath(std::string_view typed) {
  std::string text = UpperPath(typed);
  if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') text += ":\\";
  if (text.find('.') == std::string::npos && (text.empty() || text.back() != '\\'))
    text += '\\';
  std::string folder = UpperPath(SplitFileName(text).folder);
  // A name without drive lies below the start folder, one from the root on its drive.
  if (folder.size() < 2 || folder[1] != ':') {
    if (folder.empty() || folder == "\\")
      folder = StartFolder;
    else if (folder[0] == '\\')
      folder = StartFolder.substr(0, 2) + folder;
    else
      folder = StartFolder + folder;
    folder = folder.substr(0, std::max(kMaxStartPath, StartFolder.size()));
  }
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  if (folder.size() >= 3 && folder[1] == ':' && folder[2] != '\\')
    folder = folder.substr(0, 2) + '\\' + folder.substr(2);
  return folder;
}

bool PathExists(std::string_view path) {
  plat::DirEntry entry;
  return LookUpPath(path, entry);
}

bool CheckStartPath(std::string& startPath) {
  plat::DirEntry entry;
  const bool found = LookUpPath(startPath, entry);
  if (NamesNoEntry(startPath)) return false;
  if (IsDrivePath(startPath)) {
    startPath = std::string(1, UpperAscii(startPath[0])) + ":\\";
    return found;
  }
  const bool slash = startPath.back() == '\\';
  if (slash) startPath.pop_back();
  if (!found) return false;
  const std::string& name = entry.name;
  // The entry is the path's last part: that part takes the name as it stands on disk
  // (its letter case, its program form), never an earlier part that reads the same.
  const size_t start = startPath.rfind('\\') + 1;
  const std::string_view last = std::string_view(startPath).substr(start);
  if (!name.empty() && last != "." && last != ".." && name != "." && name != "..")
    startPath = startPath.substr(0, start) + name;
  if (slash) startPath += '\\';  // a found folder keeps its separator before the database name
  return true;
}

bool FolderExists(std::string_view path) {
  plat::DirEntry entry;
  if (!LookUpPath(path, entry)) return false;
  return IsDrivePath(path) || (entry.attributes & plat::AttrDirectory) != 0;
}
