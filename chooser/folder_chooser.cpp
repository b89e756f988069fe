// folder_chooser.cpp - the folder browser: listing a folder as parent, subfolder and
// drive lines, walking and picking with the pick list, and the DIR.$$$ records.
#include "chooser/folder_chooser.h"

#include <algorithm>
#include <cstring>

#include "base/path_helpers.h"
#include "base/short_text.h"
#include "base/text_file.h"
#include "base/texts.h"
#include "chooser/drive_list.h"
#include "chooser/pick_list.h"
#include "console/console.h"
#include "platform/platform.h"

namespace {

// Positions of an entry line (0-based): type, display text, mark, path.
constexpr size_t kDisplayWidth = 77;
// One type character, 77 of display text and one mark come before the path: 1 + 77 + 1 = 79.
constexpr size_t kPathStart = 79;
// The largest length that the single length byte of a DIR.$$$ record can hold.
constexpr size_t kMaxPath = 255;
// The type digit is the first character of the text SortEntryList makes its key from, so these
// values take part in the order of the list.
constexpr char kParentLine = '0';
constexpr char kFolderLine = '1';
constexpr char kDriveLine = '3';

// Box layout (box coordinates: column 1 is screen column 2, row 1 is screen row 2).
constexpr int kListFirstRow = 2;
constexpr int kListHeight = 20;
constexpr int kTrackColumn = 78;
// The list fills rows 2 to 21 (2 + 20 - 1), so this is the row right below it.
constexpr int kSpaceRow = 22;
constexpr int kHelpRow = 23;
constexpr uint8_t kBoxColor = ColorBlackOnGrey;
constexpr uint8_t kPathColor = ColorYellowOnMagenta;
constexpr uint8_t kSpaceColor = ColorWhiteOnDarkGrey15;
constexpr uint8_t kHelpColor = ColorBlueOnGrey;
// DrawChooserLine knows the cursor line by this colour alone, so it must differ from kBoxColor.
constexpr uint8_t kCursorColor = ColorYellowOnBlue;

// The state of one ChooseDirectory call.
struct ChooserRun {
  // Read from the state file, replaced by F2 and written back when the chooser ends.
  std::vector<std::string> chosenList;
  // Ends in a backslash whenever a listing is made, because search patterns and entry paths are
  // appended to it directly.
  std::string currentFolder;
  char currentDrive = 0;
  std::string filePattern;
  std::vector<std::string> entryList;
  DriveList drives;  // as seen when the drive lines were last made
  bool leaveChooser = false;
};

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// A line too short to reach the path column yields an empty path.
std::string LinePath(const std::string& line) {
  return line.size() > kPathStart ? line.substr(kPathStart, kMaxPath) : std::string();
}

// Cutting and padding the display text to 77 keeps the path at position 79, where LinePath and
// DrawChooserLine look for it.
std::string EntryLine(char type, std::string_view display, std::string_view path) {
  std::string line(1, type);
  line += PadRightText(display.substr(0, kDisplayWidth), kDisplayWidth);
  line += '0';
  line += path;
  return line;
}

bool HiddenOrSystem(const plat::DirEntry& e) {
  return (e.attributes & (plat::AttrHidden | plat::AttrSystem)) != 0;
}

bool IsDots(const std::string& name) { return name == "." || name == ".."; }

// Adds at most one line. The "." entry is passed over and ".." makes the line, but a visible plain
// file met before ".." ends the search without one.
void AddParentLine(ChooserRun& run) {
  std::vector<plat::DirEntry> entries;
  if (!plat::ListFolder(run.currentFolder + "*.*", entries)) return;
  for (const plat::DirEntry& e : entries) {
    if (HiddenOrSystem(e)) continue;  // the search does not return them
    if (!(e.attributes & plat::AttrDirectory)) return;
    if (e.name == "..") {
      run.entryList.push_back(EntryLine(kParentLine, "<DIR> ..\\..", run.currentFolder + ".."));
      return;
    }
  }
}

// If the folder can't be listed no lines are added, and the drive lines still offer a way out.
void AddFolderLines(ChooserRun& run) {
  std::vector<plat::DirEntry> entries;
  if (!plat::ListFolder(run.currentFolder + "*", entries)) return;
  for (const plat::DirEntry& e : entries) {
    if (!(e.attributes & plat::AttrDirectory) || IsDots(e.name) || HiddenOrSystem(e)) continue;
    // "<DIR> " and a name of at most 70 make 76 characters, just what DrawChooserLine shows; the
    // path keeps the full name.
    run.entryList.push_back(
        EntryLine(kFolderLine, "<DIR> " + ShortenText(e.name, 70), run.currentFolder + e.name));
  }
}

void AddDriveLines(ChooserRun& run) {
  // Kept in the run so that moving the cursor takes the space figures from here and does not ask
  // the drives again.
  run.drives = FillDriveList();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const DriveInfo& d = run.drives[letter - 'A'];
    if (letter == run.currentDrive || d.Letter != static_cast<char16_t>(letter)) continue;
    const std::string display =
        PadRightText(std::string(1, letter) + ":  " + d.TypeName, 12) + d.VolumeLabel;
    // The path of a drive line is the bare letter; ApplyLine and DrawChooserLine rely on that.
    run.entryList.push_back(EntryLine(kDriveLine, display, std::string(1, letter)));
  }
}

void SortEntryList(ChooserRun& run) {
  // The key is made once per line, not again in each comparison.
  struct Keyed {
    std::string key;
    std::string line;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(run.entryList.size());
  // Braced initialisers run left to right, so the key is taken before the line is moved away.
  for (std::string& line : run.entryList) keyed.push_back({plat::CollationKey(line), std::move(line)});
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.line < b.line;  // same text but for case: byte order keeps runs alike
  });
  run.entryList.clear();
  for (Keyed& k : keyed) run.entryList.push_back(std::move(k.line));
}

// Each word holds a zero-based column in the low byte and row in the high byte, while SetWindow
// counts from 1: 0x0201 becomes column 2, row 3.
void SetWindowWords(uint16_t min, uint16_t max) {
  SetWindow((min & 0xFF) + 1, (min >> 8) + 1, (max & 0xFF) + 1, (max >> 8) + 1);
}

void ClearListArea() {
  const uint16_t min = WindowMin, max = WindowMax;
  // Screen rows 3 to 22 are box rows 2 to 21, so the path row above and the space and help rows
  // below stay as they are.
  SetWindow(2, 3, 79, 22);
  SetColorCode(NormalColor);
  ClrScr();
  SetWindowWords(min, max);
}

void OpenChooserScreen() {
  // The list lines and ClearListArea draw with NormalColor, so it must be set first;
  // ChooseDirectory puts the old colour back.
  NormalColor = kBoxColor;
  OpenBox(2, 2, 79, 24, "", "", kBoxColor, false, false, 0);
  WriteAt("", 1, 1, kPathColor, 77);
  WriteMarkAt(78, 1);
  WriteAt("", 1, kSpaceRow, kSpaceColor, 77);
  WriteMarkAt(78, kSpaceRow);
  WriteAt(Text(Tx::EscEnd), 68, kHelpRow, kHelpColor, 0);
}

// Enter on a line: the folder it stands for becomes the one listed.
void ApplyLine(ChooserRun& run, const std::string& line) {
  const std::string path = LinePath(line);
  std::string& folder = run.currentFolder;
  switch (line[0]) {
    case kParentLine: {
      // The closing backslash goes first, or the search would find it again. "C:\FILM\ALT\"
      // becomes "C:\FILM\ALT", the last backslash is at 7, and "C:\FILM\" remains. From "C:\" only
      // "C:" is left, and ChooseDirectory adds the backslash again.
      folder.pop_back();
      const size_t cut = folder.find_last_of("\\:");
      if (cut != std::string::npos && cut >= 2)
        folder.resize(cut + 1);
      else
        folder.resize(std::min<size_t>(folder.size(), 2));
      break;
    }
    case kFolderLine:
      folder = path + "\\";
      break;
    default:
      // A drive is entered at its root, whatever folder was listed before.
      folder = path.substr(0, 1) + ":\\";
      break;
  }
  // AddDriveLines leaves this drive out of the next list.
  if (!path.empty()) run.currentDrive = UpperLetter(path[0]);
}

void SaveChosenList(const ChooserRun& run, const std::string& file) {
  plat::File* f = plat::OpenFile(file, plat::OpenMode::Create);
  if (!f) return;  // the file keeps what it held; the dialogue then finds that
  for (const std::string& path : run.chosenList) {
    const std::string record = EncodeChooserState(path);
    if (!plat::WriteFile(f, record.data(), record.size())) break;
  }
  plat::CloseFile(f);
}

std::string HelpText(char type) {
  const Tx enter = type == kParentLine   ? Tx::ChooserToParent
                   : type == kFolderLine ? Tx::ChooserToSubfolder
                                         : Tx::ChooserToDrive;
  return std::string(Text(enter)) + std::string(Text(Tx::ChooserPick));
}

std::string GigabyteText(int64_t bytes) {
  // Whole units of 2^30 bytes, rounded toward zero, so -1 gives "0".
  std::string digits = std::to_string(bytes / (int64_t{1} << 30));
  const char sep = plat::ThousandsSeparator();
  if (sep == 0) return digits;
  const size_t sign = digits[0] == '-' ? 1 : 0;
  // Works from the right so that earlier insertions don't shift later ones: with a dot, "1234567"
  // becomes "1234.567", then "1.234.567". Counting the sign keeps a separator from landing right
  // after a minus.
  for (size_t i = digits.size(); i > sign + 3; i -= 3) digits.insert(i - 3, 1, sep);
  return digits;
}

// The pick list's drawer: a line of the list, and for the cursor line its help, the
// drive's space and the thumb.
void DrawChooserLine(const ChooserRun& run, int& thumbRow, int index, int row, uint8_t color) {
  const int count = static_cast<int>(run.entryList.size());
  // Entry numbers count from 1; rows beyond the list draw nothing.
  if (index < 1 || index > count) return;
  const std::string& line = run.entryList[index - 1];
  WriteAt(" ", 1, row, NormalColor, 1);
  WriteAt(std::string_view(line).substr(1, 76), 2, row, color, 76);
  if (color != kCursorColor) return;
  // Blanked first, so the space of a drive the cursor has left does not stay on a folder line.
  WriteAt("", 1, kSpaceRow, kSpaceColor, 77);
  WriteAt(HelpText(line[0]), 2, kHelpRow, kHelpColor, 0);
  if (line[0] == kDriveLine && line.size() > kPathStart) {
    const char letter = line[kPathStart];
    if (letter >= 'A' && letter <= 'Z') {
      const DriveInfo& d = run.drives[letter - 'A'];
      if (d.Letter == static_cast<char16_t>(letter))
        WriteAt(DriveSpaceText(d.TotalBytes, d.FreeBytes), 2, kSpaceRow, kSpaceColor, 76);
    }
  }
  DrawScrollThumb(kTrackColumn, kListFirstRow, kListHeight, 1, count, index, thumbRow);
}

// Runs the keys for one listing. It returns after Enter with currentFolder changed, so the caller
// lists anew, or after F2 or Esc with leaveChooser set.
void BrowseFolder(ChooserRun& run) {
  int cursorSize = 0;
  bool cursorVisible = false;
  GetCursorShape(cursorSize, cursorVisible);
  HideCursor();

  const int count = static_cast<int>(run.entryList.size());
  // With an empty list only Esc gets through, so F2 never indexes an entry that isn't there.
  const KeySet exitKeys =
      count == 0 ? KeysOf({KeyEsc})
                 : KeysOf({KeyEnter, KeyEsc, ExtF2, ExtUp, ExtPgUp, ExtDown, ExtPgDn, ExtCtrlPgDn,
                           ExtCtrlPgUp});

  // Must outlive the drawer, which holds it by reference: each draw of the cursor line hands the
  // thumb's row on to the next.
  int thumbRow = kListFirstRow;
  const PickLineDrawer draw = [&run, &thumbRow](int index, int row, uint8_t color) {
    DrawChooserLine(run, thumbRow, index, row, color);
  };
  PickListView view;
  view.Cursor = view.Top = 1;
  view.Bottom = std::min(kListHeight, count);
  view.CursorRow = kListFirstRow;
  ClearScrollTrack(kTrackColumn, kListFirstRow, kListHeight, 1, count);
  DrawPageFromTop(view.Cursor, view.Top, view.Bottom, 1, count, kListFirstRow, kListHeight,
                  kBoxColor, kCursorColor, draw);

  for (bool done = false; !done;) {
    const uint8_t key = ReadExitKeyAt(0, 0, exitKeys);
    switch (key) {
      case ExtUp: case ExtPgUp: case ExtDown: case ExtPgDn: case ExtCtrlPgDn: case ExtCtrlPgUp:
        HandleListKey(key, view, 1, count, kListFirstRow, kListHeight, kTrackColumn, kBoxColor,
                      kCursorColor, draw);
        break;
      case KeyEnter:
        if (count > 0) ApplyLine(run, run.entryList[view.Cursor - 1]);
        done = true;
        break;
      case ExtF2:
        // The one path replaces the whole list, stored as the line holds it: a drive line gives
        // its letter, a parent line the folder with ".." at the end.
        run.chosenList = {LinePath(run.entryList[view.Cursor - 1])};
        run.leaveChooser = done = true;
        break;
      case KeyEsc:
        run.leaveChooser = done = true;
        break;
      default:
        break;
    }
  }
  SetCursorShape(cursorSize, cursorVisible);
}

}  // namespace

std::string ShortenText(std::string_view text, int width) {
  if (width < 0 || text.size() <= static_cast<size_t>(width)) return std::string(text);
  // Trimming the blanks may be enough, and then no dots are put in.
  const std::string trimmed = TrimLeftText(TrimRightText(text));
  if (trimmed.size() <= static_cast<size_t>(width)) return trimmed;
  // About a third goes to the head and the rest to the tail, where names often differ. Width 70
  // gives 70 / 3 - 2 = 21 for the head and 70 - 21 - 3 = 46 for the tail. If trimming shortens the
  // head, the tail grows by as much.
  std::string head = TrimRightText(trimmed.substr(0, std::max(width / 3 - 2, 0)));
  const size_t tailLength = static_cast<size_t>(std::max<int>(width - int(head.size()) - 3, 0));
  return head + "..." + trimmed.substr(trimmed.size() - tailLength);
}

// A record is a length byte, the path, and zero bytes up to the fixed size; a path over 255 bytes
// is cut.
std::string EncodeChooserState(std::string_view path) {
  std::string record(ChooserStateSize, '\0');
  const size_t n = std::min(path.size(), kMaxPath);
  record[0] = static_cast<char>(n);
  std::memcpy(record.data() + 1, path.data(), n);
  return record;
}

std::string DecodeChooserState(std::string_view record) {
  if (record.empty()) return {};
  // The length is read as unsigned, so 200 stays 200, and is limited to the bytes that follow it.
  const size_t n = std::min<size_t>(static_cast<unsigned char>(record[0]), record.size() - 1);
  std::string path(record.substr(1, n));
  // A path ends at a zero byte, as the system's calls would read it.
  const size_t zero = path.find('\0');
  if (zero != std::string::npos) path.resize(zero);
  return path;
}

bool ReadChooserStates(std::string_view path, std::vector<std::string>& paths) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  // Only whole records are taken; a shorter rest at the end is ignored. Paths are appended to what
  // the caller's list already holds.
  for (size_t at = 0; at + ChooserStateSize <= bytes.size(); at += ChooserStateSize)
    paths.push_back(DecodeChooserState(std::string_view(bytes).substr(at, ChooserStateSize)));
  return true;
}

std::string DriveSpaceText(int64_t totalBytes, int64_t freeBytes) {
  // Zero is what GetDriveInfo leaves for drives it does not query, such as CD-ROM; a failed query
  // has -1 and goes on to the figures.
  if (totalBytes == 0) return std::string(Text(Tx::MediumNotChecked));
  return Text(Tx::GigabytesTotalFree, {GigabyteText(totalBytes), GigabyteText(freeBytes)});
}

// False means the state file could not be read; Esc also returns true, so the result doesn't tell
// whether a folder was picked.
bool ChooseDirectory(std::string_view text, const std::string& statePath) {
  ChooserRun state;
  std::string pattern(text);
  // Puts in the backslash after the drive: "C:*.XML" becomes "C:\*.XML".
  if (pattern.size() < 3 || pattern[2] != '\\') pattern.insert(std::min<size_t>(2, pattern.size()), 1, '\\');
  const SplitPath parts = SplitFileName(pattern);
  state.currentFolder = parts.folder;
  if (state.currentFolder.empty() || state.currentFolder.back() != '\\') state.currentFolder += '\\';
  state.filePattern = parts.name + parts.extension;
  state.currentDrive = UpperLetter(pattern[0]);

  // Read before the screen is touched, so a failure here leaves nothing to restore.
  if (!ReadChooserStates(statePath, state.chosenList)) return false;

  const uint8_t savedNormal = NormalColor;
  const int boxes = OpenBoxCount();
  // Also when input ends inside the chooser: its box closes and the colour comes back.
  struct Restore {
    uint8_t normal;
    int boxes;
    ~Restore() {
      while (OpenBoxCount() > boxes) CloseBox();
      NormalColor = normal;
    }
  } restore{savedNormal, boxes};

  OpenChooserScreen();
  while (!state.leaveChooser) {
    ClearListArea();
    state.entryList.clear();
    AddParentLine(state);
    AddFolderLines(state);
    AddDriveLines(state);
    SortEntryList(state);
    WriteAt(ShortenText(state.currentFolder + state.filePattern, 75), 2, 1, kPathColor, 75);
    BrowseFolder(state);
    // Going up from a root leaves "C:"; the next listing needs "C:\".
    if (state.currentFolder.size() < 3 || state.currentFolder[2] != '\\')
      state.currentFolder.insert(std::min<size_t>(2, state.currentFolder.size()), 1, '\\');
  }
  // Runs after Esc too, and then writes back the paths as they were read.
  SaveChosenList(state, statePath);
  return true;
}
