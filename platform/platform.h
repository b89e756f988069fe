// platform.h - everything Vorla-SQL asks of an operating system.
//
// The core speaks the Windows world: drive-letter paths with backslashes in
// Windows-1252, an 80x25 console of cells with Windows attribute bytes and keyboard
// events with Windows virtual-key codes. One backend per system implements this list
// and nothing else (platform/posix, platform/win32); tests replace the console half
// with platform/memory. Nothing outside platform/ includes a system header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace plat {

// ---------------------------------------------------------------- files and folders
// Paths are program paths: "C:\Filme\film.xml" in Windows-1252 (a name without a
// Windows-1252 form appears as its UTF-8 bytes). A path without a drive is relative to
// the current folder. Every function here fails softly: false / nullptr plus, where
// given, the system's reason as a short text.

enum : uint32_t {
  AttrReadOnly = 0x01,
  AttrHidden = 0x02,
  AttrSystem = 0x04,   // neither a regular file nor a folder (FIFO, socket, device)
  AttrDirectory = 0x10,
  AttrArchive = 0x20,
};

struct FolderId {
  uint64_t volume = 0;
  uint64_t index = 0;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};

struct DirEntry {
  std::string name;          // program form of the name as stored on disk
  uint32_t attributes = 0;   // Attr* bits
  int64_t lastWriteTime = 0; // FILETIME: 100 ns units since 1601-01-01 UTC; 0 = unknown
  uint64_t size = 0;
  FolderId folder;           // a folder's identity when the listing knows it; else zeros
  // What tells a file's content apart from an earlier listing, as exact as the system
  // keeps it; 0 / zeros where it does not.
  int64_t writeTimeNs = 0;   // last write, ns since 1970-01-01 UTC
  // POSIX: last status change; Windows: creation, new for a file put in place anew
  int64_t changeTimeNs = 0;  // ns since 1970-01-01 UTC
  FolderId fileId;           // a file's identity (device and inode)
  // What an open folder's listing tells (NextEntry): the name's bytes on the host where
  // they are not `name` itself (two host spellings may share one program name), the kind
  // the listing shows without a status call, whether the status is in, and a folder's
  // link count (POSIX; 2: it holds no folder where the file system counts them; 0 unknown).
  std::string hostName;
  enum class Kind : uint8_t { Unknown, File, Folder, Link, Other } kind = Kind::Unknown;
  bool described = false;
  uint32_t links = 0;
};

// How a file call failed. The caller decides what each kind means: a folder that is
// gone or refused is one without files, an input/output error means the data cannot
// be trusted (a share that broke off, a failing disk).
enum class FailKind : uint8_t {
  None,
  Gone,         // no such file or folder
  Denied,       // no permission
  InputOutput,  // everything else: device, network, share
};
struct FileFailure {
  FailKind kind = FailKind::None;
  std::string reason;  // the system's text
};
// The last failure of a file call on this thread (ListFolder, FindEntry, GetFolderId,
// OpenFile, ReadFile and the open-folder calls; as GetLastError); a call that succeeds
// leaves it as it was.
const FileFailure& LastFileFailure();

// Entries matching "<folder>\<pattern>" (Windows wildcards * and ?, case-insensitive),
// sorted by the bytes of their names; every folder but a drive's root lists "." and
// ".." first (folders whose time may be unknown). False when the folder cannot be
// listed or its listing broke off midway (never a shortened list).
bool ListFolder(std::string_view folderAndPattern, std::vector<DirEntry>& out);
// ---- folders opened for a tree walk
// A walk reads a folder through its open handle: its entries, each name's status and its
// files, asked relative to it, with no path resolved again. What to read, in which order
// and what to spare is the walk's (conversion/); here is only what the system does. A
// test's fault layer meets each of these calls as it meets the usual ones, asked with
// the program path the call has: List at opening (a listing may break off after some
// entries), Stat for DescribeAt and LookUpAt, Open and Read for OpenFileAt.
struct Folder;  // opaque handle
struct File;
// A folder by its program path (ending in a backslash); nullptr, the failure noted, when
// it cannot be opened.
Folder* OpenFolder(std::string_view folder);
// The subfolder `sub` of an open folder, as NextEntry or DescribeAt gave it; with
// describe, its status comes through the opened folder into sub.
Folder* OpenFolderAt(Folder* parent, DirEntry& sub, bool describe);
void CloseFolder(Folder* folder);
// The next entry ("." and ".." left out), in the system's order. Its name, hostName and
// listed kind are set; where the system lists them with it (Windows), its status too,
// and described is true. End when the listing is through; Failed, the failure noted,
// when it broke off (never the end of the folder).
enum class Next : uint8_t { Entry, End, Failed };
Next NextEntry(Folder* folder, DirEntry& out);
// The entry's status, asked by its host name through the folder: links followed, a
// dangling link an empty file. False, the failure noted, when it cannot be asked.
bool DescribeAt(Folder* folder, DirEntry& entry);
// A program name known from an earlier listing, asked for by itself and described. False
// when it cannot be asked exactly (gone, failing, or more than one host reading of it):
// the caller lists the folder, which tells the truth.
bool LookUpAt(Folder* folder, std::string_view name, DirEntry& out);
// The entry's file opened to read; with describe, its status comes through the open file
// into entry. nullptr, the failure noted, when it cannot be opened or is no regular file.
File* OpenFileAt(Folder* folder, DirEntry& entry, bool describe);

// The one entry a path names (no wildcards), with its name as stored on disk.
bool FindEntry(std::string_view path, DirEntry& out);

// Physical identity of a folder, so a tree walk can refuse to enter one twice.
bool GetFolderId(std::string_view folder, FolderId& out);

// The host form of a program path as UTF-8, for libraries that open files themselves
// (SQLite). Empty when the path cannot be mapped (unknown drive).
std::string HostPathUtf8(std::string_view path);

// A host path typed by a user ("/mnt/filme") in program form ("C:\mnt\filme");
// empty when the text is not a host path on this system.
std::string ProgramPathFromHost(std::string_view hostPath);

struct File;  // opaque handle
// Create and Append replace a link in the file's place by a new file (the run files are
// the program's own: a link there must not send them into another file); ReadOwn reads
// such a file and never through a link. Only regular files open.
enum class OpenMode { Read, Create /* truncate or make */, Append /* must exist */, ReadOwn };
File* OpenFile(std::string_view path, OpenMode mode, std::string* reason = nullptr);
// Reads up to len bytes; got = 0 at end of file. False on a read error.
bool ReadFile(File* f, void* buf, size_t len, size_t& got, std::string* reason = nullptr);
// Writes all len bytes or fails.
bool WriteFile(File* f, const void* data, size_t len, std::string* reason = nullptr);
// Size of an open file; -1 when unknown.
int64_t FileSize(File* f);
// Closes and frees the handle (also on failure); false when the close reported an error.
bool CloseFile(File* f, std::string* reason = nullptr);
bool DeleteFile(std::string_view path);
// The line a file gets when SIGINT, SIGTERM or SIGHUP ends the process: start and the
// signal's name, written by the handler itself, so it comes even while the program
// waits on a share. One file at a time; nullptr: none. Closing the file ends it.
void NoteEndingSignal(File* f, std::string_view start);
// Gives a file new content that is durable once this returns, the file always holding
// its old or its new content: written beside it (beside a link's target, so a link stays
// a link) with its mode and owner, then put in its place; written over in place where a
// new file could not keep the owner or the folder takes none. A dangling link fails.
// Sync::WholeOnly spares waiting for the disk: after a crash the file may hold its old
// content or, written over in place, be damaged, so only for a file checked at every use.
// Links::Replaced, for the program's own files: a link in the file's place is replaced by
// the file, its target never written.
enum class Sync : uint8_t { Durable, WholeOnly };
enum class Links : uint8_t { Kept, Replaced };
bool RewriteFile(std::string_view path, std::string_view content, std::string* reason = nullptr,
                 Sync sync = Sync::Durable, Links links = Links::Kept);

// ---------------------------------------------------------------- program and drives
std::string ProgramFilePath();   // the running program file, program form
std::string CurrentFolder();     // program form, without a trailing backslash rule
uint32_t LogicalDriveMask();     // bit i = drive 'A'+i present
// Windows drive-type code for the root "X:\": 0 unknown, 1 no root, 2 removable,
// 3 fixed, 4 network, 5 CD-ROM, 6 RAM disk.
int DriveType(char letter);
bool VolumeLabel(char letter, std::string& label);
bool DiskSpace(char letter, int64_t& totalBytes, int64_t& freeBytesForUser);
// True when the folder lies on another machine (network drive or mount, UNC path).
bool IsNetworkFolder(std::string_view folder);
// The file system a folder lies on: its type as the system names it ("ext4", "vfat",
// "fuse.sshfs", "overlay"; Windows: "NTFS", "exFAT") and whether it is on another
// machine. False when the folder cannot be asked.
struct FileSystemInfo {
  std::string name;
  bool network = false;
};
bool FolderFileSystem(std::string_view folder, FileSystemInfo& out);
// The value of an environment variable; empty when it is not set.
std::string EnvironmentValue(const char* name);

// ---------------------------------------------------------------- worker threads
// Runs work on a thread of its own that takes no signals, so they keep reaching the
// main thread and its handlers.
std::thread StartWorker(std::function<void()> work);

// ---------------------------------------------------------------- locale and clock
// Case-insensitive, locale-aware comparison key of a Windows-1252 text: keys compare
// with plain byte order (memcmp); equal keys are for the caller to break by bytes.
std::string CollationKey(std::string_view text);
// What decides the order of those keys: the collation library's and rules' versions and
// the locale. The same text, the same order; empty where that cannot be told.
std::string CollationIdentity();
char DecimalSeparator();
char ThousandsSeparator();  // 0 when the locale has none
char TimeSeparator();

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
LocalTime NowLocal();

// ---------------------------------------------------------------- one copy at a time
// Takes the system-wide lock of that name for the life of the process; false when
// another process holds it.
bool AcquireInstanceLock(std::string_view name);
// Ends the process at once with the exit code, without waiting for its worker threads
// (a share that does not answer can hold one in the kernel): the lock is given up
// first, so a new copy can start while the system still holds this one.
[[noreturn]] void EndProcessNow(int exitCode);

// ---------------------------------------------------------------- command line and streams
// The Windows backend: its command line also takes "/?" and it has no drive map.
#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// Called first thing, with main's argv: on Linux, where the kernel gives huge pages on
// request and glibc can take them (2.35 or later), starts the program anew once (same
// process, same arguments) with glibc.malloc.hugetlb=1, so its memory comes in 2 MB pages:
// a rebuild of 100 000 movies traps into the kernel less than half as often. Nothing
// elsewhere, and nothing where the user set that tunable or the environment forbids it.
void RestartForHugePages(char** argv);
// Called next: blocks of 4 MB and more come from the system and go back to it when freed.
// Smaller ones stay in the heap, whose pages a later block takes again: memory fresh from
// the system costs a trap per page first touched, some ten microseconds under a
// hypervisor, and a conversion makes and drops many lists of a few megabytes. glibc
// otherwise raises that bound to the largest block freed so far, after which even its
// biggest lists stay in the heap, which each thread grows on its own: the run's peak
// memory grew by a tenth.
void SetUpProcessMemory();

// The program's arguments after its own name, as UTF-8 where the system knows their
// encoding (POSIX passes the bytes as given, which need not be UTF-8).
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// Writes UTF-8 text with "\n" line ends to standard output (error); false, with the
// system's reason where given, when it cannot be written whole.
bool WriteStandardOutput(std::string_view utf8, std::string* reason = nullptr);
bool WriteStandardError(std::string_view utf8);
// Name and version of the collation library in use ("ICU 72.1"); empty where the
// system collates itself.
std::string CollationLibraryVersion();

// ---------------------------------------------------------------- console screen
// The cell model lives in the core (console/); the presenter only shows it.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

struct Cell {
  char16_t glyph = u' ';
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct ScreenImage {
  Cell cells[kScreenRows][kScreenColumns];
  int cursorColumn = 0;  // 0-based
  int cursorRow = 0;     // 0-based
  int cursorSize = 25;   // 1..100, percent of the cell
  bool cursorVisible = true;
};

// Takes over the console (raw mode, alternate screen ...); true when a screen is
// shown at all (false when standard output is not a terminal/console).
bool ConsoleStart();
// Shows the image. Without force the presenter may skip the call when it presented
// less than about 1/30 s ago; with force (before every key wait) it always presents.
void ConsolePresent(const ScreenImage& image, bool force);
void ConsoleSetTitle(std::string_view title);
// Gives the console back as it was; safe to call more than once.
void ConsoleRestore();
// True when standard output is a terminal (a console on Windows), where the screen
// shows; otherwise a script or a file reads it.
bool StandardOutputIsTerminal();

// ---------------------------------------------------------------- keyboard
// Windows virtual-key codes of the keys the program names; a letter or digit key is
// its upper-case character ('A', '0').
inline constexpr uint16_t
    VkBack = 8, VkTab = 9, VkReturn = 13, VkShift = 16, VkEscape = 27, VkSpace = 32,
    VkPageUp = 33, VkPageDown = 34, VkEnd = 35, VkHome = 36,
    VkLeft = 37, VkUp = 38, VkRight = 39, VkDown = 40,
    VkPrintScreen = 44, VkInsert = 45, VkDelete = 46,
    VkNumpad0 = 96, VkNumpad9 = 105, VkMultiply = 106, VkAdd = 107, VkSubtract = 109,
    VkDecimal = 110, VkDivide = 111,
    VkF1 = 112, VkF10 = 121, VkF11 = 122, VkF12 = 123,
    VkOemMinus = 189, VkOem7 = 222;

// Windows control-key state bits of a key event.
inline constexpr uint32_t
    RightAltPressed = 0x1, LeftAltPressed = 0x2, RightCtrlPressed = 0x4, LeftCtrlPressed = 0x8,
    ShiftPressed = 0x10, NumLockOn = 0x20, ScrollLockOn = 0x40, CapsLockOn = 0x80,
    EnhancedKey = 0x100,
    AltGrPressed = RightAltPressed | LeftCtrlPressed;  // as Windows reports AltGr

// Layout-dependent keys: the console's keyboard layout gives their character.
constexpr bool IsLayoutKey(unsigned vk) {
  return vk == 42 || (vk >= 186 && vk <= 192) || (vk >= 219 && vk <= 228) || vk == 230 ||
         (vk >= 233 && vk <= 245) || vk >= 255;
}

struct KeyEvent {
  bool keyDown = false;
  uint16_t repeatCount = 1;
  uint16_t virtualKey = 0;
  uint16_t scanCode = 0;
  char16_t character = 0;
  uint32_t controlKeyState = 0;  // the control-key state bits above
};

struct InputEvent {
  enum class Kind { Key, Mouse, Other } kind = Kind::Other;
  KeyEvent key;
};

// Blocks for the next input event. For a key-down event of a layout-dependent key
// (IsLayoutKey) the character is the one the console's keyboard layout produced. False at end of input: the
// terminal went away or the redirected input ended.
bool ReadInputEvent(InputEvent& ev);
// Discards every queued input event.
void FlushInput();
// Events typed while the program works, without waiting for any: the index-th of those
// that wait to be read (0 the oldest); false when fewer wait. They stay queued.
bool PeekInputEvent(size_t index, InputEvent& ev);
// Drops the waiting events from the index-th on.
void DropInputEvents(size_t from);
// Processed input (Ctrl+C as a signal) on or off.
void SetProcessedInput(bool on);

}  // namespace plat
