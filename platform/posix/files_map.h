// files_map.h - program paths ("C:\Filme\film.xml", Windows-1252) to host paths and back
// on POSIX: the drive map, host names in program form, and the cached resolution of
// program folders. Private to platform/posix.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::posix {

// ---------------------------------------------------------------- names
// A host name as the program sees it, in code points: UTF-8 decoded (stray bytes read as
// Windows-1252), the characters a Windows name cannot hold moved to U+F000 + code.
std::u32string HostNameChars(std::string_view hostName);
// Program form of a host name: Windows-1252 when every character has a form there, else
// the UTF-8 bytes of HostNameChars.
std::string ProgramName(std::string_view hostName);
// The host names a program name may stand for, in the order to try: its Windows-1252
// reading, then its UTF-8 reading when valid and different. Returns how many (1 or 2).
int HostNameCandidates(std::string_view programName, std::string out[2]);
// Case-insensitive key of a name's code points: Windows-1252 letters by the fixed
// upper-case table, every other character by simple upper-casing.
std::u32string FoldChars(std::u32string_view chars);
// The folded readings of a program name or pattern (Windows-1252, then UTF-8 when valid
// and different). Returns how many (1 or 2).
int ProgramNameFolds(std::string_view programName, std::u32string out[2]);
// Windows wildcard match of folded texts: "*" any run, "?" one character.
bool WildcardMatch(std::u32string_view pattern, std::u32string_view name);

// ---------------------------------------------------------------- drives
struct Drive {
  char letter = 0;     // 'A'..'Z'
  std::string folder;  // absolute host folder, no trailing slash ("" for "/")
};
// The map: C: is "/", more (or another C:) from VORLASQL_DRIVES="M=/mnt/movies;N=/nas".
// Read again whenever the variable changes.
const std::vector<Drive>& Drives();
const Drive* FindDrive(char letter);

// ---------------------------------------------------------------- paths
// A program path taken apart: drive, components (".", ".." and empty ones resolved
// away; "\" and "/" both separate), relative paths made absolute against the current
// folder.
struct ProgramPath {
  char drive = 0;
  std::vector<std::string> parts;
};
bool ParseProgramPath(std::string_view path, ProgramPath& out);

// Host folder of drive + parts[0..count): "" for "/". False when a component is missing.
bool ResolveFolder(const ProgramPath& path, size_t count, std::string& hostFolder);
// The resolution cache's key of drive + parts[0..count): "C:\Filme\Drama".
std::string FolderKey(const ProgramPath& path, size_t count);
// The subfolders a listing showed, for the resolution cache (folderKey + "\" +
// programName -> hostFolder + "/" + hostName), so a path built from a listed name
// resolves without a lookup. Names whose first reading is another host name are left
// to the normal resolution. Taken in at the end under the map lock once per listing,
// not once per subfolder.
class ListedFolderNotes {
 public:
  void Add(std::string_view folderKey, std::string_view hostFolder,
           std::string_view programName, std::string_view hostName);
  void Commit();

 private:
  std::vector<std::pair<std::string, std::string>> notes_;
};
// Host name of one program name inside a host folder: exact readings first, then the
// first name in byte order equal without regard to case. False when none exists.
bool ResolveName(const std::string& hostFolder, std::string_view programName,
                 std::string& hostName);
// Full host path of a program path; when its last component does not exist yet, the
// Windows-1252 reading is used (for files about to be created). False when a folder on
// the way is missing or the drive is unknown.
bool ResolvePath(std::string_view path, std::string& hostPath, bool& exists);
// Host folder and program name of a path's last component, for opening a file with
// one plain try. False when the path names a drive's root or a folder is missing.
bool ResolveParent(std::string_view path, std::string& hostFolder, std::string& name);
// True when the last failed ResolveFolder found the folder it had reached gone, which
// is when a second try after ForgetResolvedFolders can help.
bool ResolvedFolderWentAway();
// Forgets the cached listing used for case-insensitive matches (after a create or delete).
void ForgetCachedListing();
// Forgets every resolved folder, for a second try when a cached folder has gone away
// (renamed or re-created with other letter case). False when nothing was cached.
bool ForgetResolvedFolders();

}  // namespace plat::posix
