// path_helpers.h - the start folder and the drives seen at start, path splitting and
// normalising, and the existence tests of program paths.
#pragma once

#include <bitset>
#include <string>
#include <string_view>

extern std::string StartFolder;    // current folder at start, ends in a backslash
extern std::bitset<256> DriveSet;  // drive letters present at start

struct SplitPath {
  std::string folder, name, extension;
};

// Fills StartFolder and DriveSet (module start-up).
void InitPathHelpers();
SplitPath SplitFileName(std::string_view path);
// A typed path as an upper-case folder with drive and final backslash, cut to 255
// characters; a name without drive lies below StartFolder, the empty text is StartFolder.
std::string NormalizeSearchPath(std::string_view typed);
// False for an empty path and for wildcards. "X:", "X:\" and "X:name" answer from
// DriveSet; anything else by its entry, a final backslash left out.
bool PathExists(std::string_view path);
// PathExists, and rewrites the path the dialogue shows: a drive as "X:\", a final
// backslash dropped, and a found entry's name in its real case.
bool CheckStartPath(std::string& startPath);
// PathExists for a folder or drive only: a file answers false.
bool FolderExists(std::string_view path);
