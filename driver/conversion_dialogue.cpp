// conversion_dialogue.cpp - the program's one interactive screen: targets from the
// settings, the start path edited or chosen, one conversion per pass with live
// counters, and the result on screen and in the protocol.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/path_helpers.h"
#include "base/short_text.h"
#include "base/texts.h"
#include "chooser/folder_chooser.h"
#include "console/console.h"
#include "conversion/conversion.h"
#include "driver/driver.h"
#include "driver/screen_frame.h"
#include "driver/outcome_lines.h"
#include "platform/codepage.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

constexpr uint8_t kLabelColor = ColorGreyOnBlack;
constexpr uint8_t kFieldColor = ColorYellowOnBlue;
constexpr int kFieldWidth = 79;
constexpr int kPathRow = 8;
constexpr int kNotFoundRow = 9;
constexpr int kCounterColumn = 16;
constexpr int kCounterWidth = 4;
constexpr int kStallRow = 20;

struct Dialogue {
  std::string startPath;
  std::string savedStartPath;
  std::string chooserBaseFolder;
  bool escaped = false;
  bool found = false;
  bool replaceOnFirstKey = true;
  // The last conversion ended because the share did not answer: the next pass does not
  // look at the start path before the user asks, or it would hang there.
  bool shareSilent = false;
};

// The start-path field; Esc ends the dialogue.
EditResult EditStartPath(const Dialogue& d) {
  return EditLineAt(d.startPath, {.column = 1, .row = kPathRow, .color = kFieldColor,
                                  .width = kFieldWidth, .exitKeys = KeysOf({KeyEnter, KeyEsc}),
                                  .replaceOnFirstKey = d.replaceOnFirstKey});
}

void Log(std::string_view line) {
  if (ProtocolFile) ProtocolFile->WriteLine(line);
}

// The conversion's protocol lines go to disk at once: a run ended by a signal keeps them.
void LogNow(std::string_view line) {
  if (!ProtocolFile) return;
  ProtocolFile->WriteLine(line);
  ProtocolFile->Flush();
}

std::string FolderPart(std::string_view path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// A path typed in the host's own form ("/mnt/filme") means the same folder in drive form.
std::string FromHostForm(std::string_view typed) {
  std::string mapped = plat::ProgramPathFromHost(cp::Cp1252ToUtf8(typed));
  return mapped.empty() ? std::string(typed) : mapped;
}

std::string TypedPathToFolder(std::string_view typed) {
  return NormalizeSearchPath(FromHostForm(typed));
}

// "." and ".." (also after a drive) name a folder only as the field reads them.
bool IsDotFolder(std::string_view path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  return path == "." || path == "..";
}

// A stored start path names a folder even without its final backslash; "." and ".."
// name the folder they name when typed, and one in the host's own form
// ("/home/anna/Filme/") is shown and used in drive form, as a typed one is.
std::string StoredStartPath(const std::string& quelle) {
  if (IsDotFolder(quelle)) return TypedPathToFolder(quelle);
  const std::string path = quelle.empty() || quelle.front() != '/' ? quelle : FromHostForm(quelle);
  return path.empty() || path.back() == '\\' ? path : path + '\\';
}

// A character 0 ends the name where the system reads it: the database would land
// under another name than the one shown.
bool IsUsableDatabaseName(const std::string& name) { return name.find('\0') == std::string::npos; }

// A refused value as the settings file would write it: control characters as escapes,
// so the screen and the line for scripts show every character.
std::string ShownValue(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 32)
      out += "<" + IntToShort(static_cast<unsigned char>(c)) + ">";
    else
      out += c;
  }
  return out;
}

// A settings file that exists but gave no keys: it is named, not the keys it lacks.
void ShowSettingsProblem(const SettingsLoadResult& load) {
  const std::string reason =
      load.Reason.empty() ? std::string(Text(Tx::IniUnreadableReason)) : load.Reason;
  if (load.Unreadable) {
    WriteAt(Text(Tx::IniUnreadableHead), 2, 7, AlertColor, 78);
    WriteAt("  (" + reason + ")", 2, 9, AlertColor, 78);
    RunOutcome.stopReason = Text(Tx::IniUnreadableStop, {SettingsPath, reason});
  } else {
    WriteAt(Text(Tx::IniNoSectionHead), 2, 7, AlertColor, 78);
    WriteAt("", 2, 9, AlertColor, 78);
    RunOutcome.stopReason = Text(Tx::IniNoSectionStop, {SettingsPath});
  }
  WriteAt("  " + SettingsPath + "  ", 2, 8, AlertColor, 78);
}

bool ShowTargets(const SettingsLoadResult& settingsLoad) {
  const std::string& db = Settings.Zieldb;
  const std::string& table = Settings.Table;
  const bool dbUsable = IsUsableDatabaseName(db);
  const bool tableUsable = table.empty() || IsPlainTableName(table);
  const std::string shownDb = dbUsable ? db : ShownValue(db);
  if (db.empty())
    WriteAt(std::string(Text(Tx::ZieldbMissing)) + "!", 1, 3, AlertColor, 0);
  else if (!dbUsable)
    WriteAt(std::string(Text(Tx::ZieldbInvalid)) + "!", 1, 3, AlertColor, 0);
  else
    WriteAt(Text(Tx::ZieldbInStartPath, {db}), 1, 3, 0, 0);
  if (table.empty())
    WriteAt(std::string(Text(Tx::TableMissing)) + "!", 1, 4, AlertColor, 0);
  else if (!tableUsable)
    WriteAt(Text(Tx::TableInvalid, {ShownValue(table)}), 1, 4, AlertColor, 0);
  else
    WriteAt(Text(Tx::TableIn, {shownDb, table}), 1, 4, 0, 0);
  if (!db.empty() && dbUsable && !table.empty() && tableUsable) return true;
  if (!settingsLoad.Ok()) {
    ShowSettingsProblem(settingsLoad);
    return false;
  }
  if (db.empty())
    RunOutcome.stopReason = Text(Tx::ZieldbMissing);
  else if (!dbUsable)
    RunOutcome.stopReason = std::string(Text(Tx::ZieldbInvalid)) + " " + std::string(Text(Tx::CharacterZero));
  else if (table.empty())
    RunOutcome.stopReason = Text(Tx::TableMissing);
  else
    RunOutcome.stopReason = Text(Tx::TableInvalid, {ShownValue(table)});
  WriteAt(Text(Tx::TargetsMustBeSetHead), 2, 7, AlertColor, 78);
  WriteAt("  " + SettingsPath + "  ", 2, 8, AlertColor, 78);
  WriteAt(Text(tableUsable ? Tx::TargetsMustBeSetTail : Tx::TargetsMustBeValidTail), 2, 9,
          AlertColor, 78);
  return false;
}

// DIR.$$$ must exist before the chooser is first offered; one left behind by an ended
// run holds no pick of this one.
void CreateChooserStateFile() {
  std::string reason;
  plat::File* f = plat::OpenFile(ChooserStatePath, plat::OpenMode::Create, &reason);
  if (!f) throw IoError(ChooserStatePath, reason);
  plat::CloseFile(f);
}

// The edit of the start path. A path longer than the field shows shortened: Enter takes
// it whole, Esc leaves, "*" asks for the chooser, any other key edits it cut to the field.
EditResult EditPath(Dialogue& d) {
  if (d.startPath.size() > static_cast<size_t>(kFieldWidth)) {
    WriteAt(ShortenText(d.startPath, kFieldWidth), 1, kPathRow, kFieldColor + 1, kFieldWidth);
    ScreenState shown;
    SaveScreenState(shown);
    GotoXY(1, kPathRow);
    SetCursorSize(Settings.CursorNormalLines, true);
    uint8_t key = ReadKey();
    if (key == 0) ReadKey();  // an extended key only starts the edit
    RestoreScreenState(shown);
    if (key == KeyEnter || key == KeyEsc) return {d.startPath, key};
    if (key == '*') return {"*", KeyEnter};
    d.startPath.resize(kFieldWidth);
  }
  return EditStartPath(d);
}

// A path longer than the field shows shortened, as the chooser shortens names.
void ShowPath(const std::string& path) {
  WriteAt(ShortenText(path, kFieldWidth), 1, kPathRow, kFieldColor, kFieldWidth);
}

bool HasStar(const std::string& path) { return path.find('*') != std::string::npos; }

// Repeats while the confirmed text still asks for the chooser; key: the key that ended
// the last edit.
void RunChooser(Dialogue& d, uint8_t& key) {
  while (HasStar(d.startPath) && key != KeyEsc) {
    const std::string before = FromHostForm(d.startPath.substr(0, d.startPath.find('*')));
    const std::string folder = FolderPart(before);
    const std::string pattern = (folder.empty() ? d.chooserBaseFolder : folder) + "*";
    // From the first shown chooser on, the field's first key no longer replaces its text.
    if (ChooseDirectory(pattern, ChooserStatePath)) d.replaceOnFirstKey = false;
    std::vector<std::string> picks;
    d.startPath = ReadChooserStates(ChooserStatePath, picks) && !picks.empty() ? picks.front() : pattern;
    d.startPath = NormalizeSearchPath(d.startPath);
    const EditResult edit = EditPath(d);
    d.startPath = edit.text;
    key = edit.key;
  }
}

void ShowNotFound(const std::string& path) {
  const std::string notFound(Text(Tx::PathNotFound));
  WriteAt(notFound, 1, kNotFoundRow, ColorWhiteOnBlack, kFieldWidth);
  if (!path.empty()) LogNow(notFound + ": " + path);
  RunOutcome.stopReason = path.empty() ? notFound : notFound + ": " + path;
}

// Only a folder is converted; a file or a missing entry is not found.
bool IsStartFolder(std::string& path) {
  if (!CheckStartPath(path)) return false;
  if (FolderExists(path)) return true;
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return false;
}

bool CheckFolder(Dialogue& d);

void EditUntilFound(Dialogue& d) {
  do {
    const EditResult edit = EditPath(d);
    d.startPath = edit.text;
    uint8_t key = edit.key;
    RunChooser(d, key);
    WriteAt("", 1, kNotFoundRow, ColorWhiteOnBlack, kFieldWidth);
    d.escaped = key == KeyEsc;
    if (d.escaped) break;
    // An empty field names no folder (not the current one).
    d.shareSilent = false;
    if (d.startPath.empty()) {
      d.found = false;
    } else {
      d.startPath = TypedPathToFolder(d.startPath);
      d.found = CheckFolder(d);
    }
    ShowPath(d.startPath);
    if (d.found)
      WriteAt("", 1, kNotFoundRow, ColorWhiteOnBlack, kFieldWidth);
    else if (!d.shareSilent)
      ShowNotFound(d.startPath);
  } while (!d.found);
}

// The settings file reads ";" as the start of a comment and "<" ">" as an escape;
// written as escapes they come back as they were (";" is legal in folder names).
std::string SettingsText(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c == ';' || c == '<' || c == '>')
      out += "<" + IntToShort(static_cast<unsigned char>(c)) + ">";
    else
      out += c;
  }
  return out;
}

void BlankRow(int row) {
  GotoXY(1, row);
  ClrEol();
}

void LogCounters(const ScanCountersRecord& counters) {
  Log("");
  Log(IntToShort(counters.FolderCount) + " " + std::string(Text(Tx::CountFolders)));
  Log(IntToShort(counters.XmlFileCount) + " " + std::string(Text(Tx::CountXmlFiles)));
  Log(IntToShort(counters.EmptyXmlCount) + " " + std::string(Text(Tx::CountEmptyXml)));
  Log(IntToShort(counters.EmptyFolderCount) + " " + std::string(Text(Tx::CountEmptyDirs)));
  Log("");
}

// The end of a folder's step shows its counter with the digit, 0 included.
void ShowCounter(int32_t value, int row) {
  GotoXY(kCounterColumn, row);
  SetColorCode(0);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%4d", static_cast<int>(value));
  WriteConsoleBytes(digits);
  SetColorCode(NormalColor);
}

// The counters of rows 11 to 14, live while the conversion runs: a count that grew
// shows at once, 0 as blanks.
void ShowProgress(Progress step, const ScanCountersRecord& c) {
  switch (step) {
    case Progress::FolderFound:
      WriteNumberAt(c.FolderCount, kCounterColumn, 11, 0, kCounterWidth);
      break;
    case Progress::FolderListed:
      ShowCounter(c.FolderCount, 11);
      break;
    case Progress::XmlFileFound:
      WriteNumberAt(c.XmlFileCount, kCounterColumn, 12, 0, kCounterWidth);
      break;
    case Progress::FolderCollected:
      ShowCounter(c.XmlFileCount, 12);
      break;
    case Progress::EmptyXmlFound:
      WriteNumberAt(c.EmptyXmlCount, kCounterColumn, 13, 0, kCounterWidth);
      break;
    case Progress::FolderWithoutXml:
      ShowCounter(c.EmptyFolderCount, 14);
      break;
    case Progress::Waiting:
      PresentNow();  // a change drawn just before the wait may not be on screen yet
      break;
  }
}

// What stopped a scan before the database, as the screen, the protocol and the line for
// scripts say it; the database stays as it was.
struct StopTexts {
  std::string headline;  // screen row 17
  std::string detail;    // screen row 18
  std::string protocol;  // protocol line
  std::string outcome;   // line for scripts
};

// What the database holds after a stop: its old table, unless the commit had been handed
// over, after which the next opening shows the old or the new one.
std::string DatabaseAfterStop(const RunStopRecord& stop, const std::string& database) {
  return Text(stop.CommitHanded ? Tx::CommitHanded : Tx::Unchanged, {database});
}

// The line for scripts names the outcome after a colon, in lower case, as the
// protocol's line has it; an input/output error keeps its capital (a German noun).
std::string AfterColon(std::string line) {
  if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z') line[0] = static_cast<char>(line[0] - 'A' + 'a');
  return line;
}

StopTexts DescribeStop(const RunStopRecord& stop, const std::string& database) {
  const std::string unchanged = DatabaseAfterStop(stop, database);
  const std::string where = stop.Path + ": " + stop.Reason;
  StopTexts t;
  switch (stop.Kind) {
    case RunStop::InputOutput:
      t = {std::string(Text(Tx::IoError)) + ": " + stop.Path, stop.Reason,
           Text(Tx::IoErrorAt, {stop.Path, stop.Reason}), {}};
      t.outcome = t.protocol + ", " + unchanged;
      return t;
    case RunStop::NoXmlFile:
      t = {std::string(Text(Tx::NoXmlFileFound)), Text(Tx::NoXmlFileIn, {stop.Path}), {}, {}};
      t.protocol = t.headline + " " + t.detail;
      break;
    case RunStop::Cancelled:
      t = {std::string(Text(Tx::CancelledHead)), where, Text(Tx::CancelledLine, {stop.Path, stop.Reason}), {}};
      break;
    case RunStop::TimedOut:
    case RunStop::None:
      t = {std::string(Text(Tx::TimedOutHead)), where, Text(Tx::TimedOutLine, {stop.Path, stop.Reason}), {}};
      break;
  }
  t.outcome = AfterColon(t.protocol) + ", " + unchanged;
  return t;
}

// The notice while the share does not answer. Esc (or Ctrl+C) typed while it shows
// ends the conversion; keys typed before it appeared keep waiting for the editor, so a
// key typed ahead never cancels a run.
struct StallNotice {
  bool shown = false;
  size_t typedAhead = 0;  // events waiting when it appeared
};

bool ServeStall(StallNotice& notice, int seconds) {
  if (seconds == 0) {
    if (notice.shown) WriteAt("", 1, kStallRow, 0, kFieldWidth);
    notice.shown = false;
    return true;
  }
  plat::InputEvent ev;
  if (!notice.shown) {
    notice.shown = true;
    notice.typedAhead = 0;
    while (plat::PeekInputEvent(notice.typedAhead, ev)) ++notice.typedAhead;
  }
  WriteAt(Text(Tx::NoAnswerNotice, {IntToShort(seconds)}), 1, kStallRow, AlertColor, kFieldWidth);
  PresentNow();
  for (size_t i = notice.typedAhead; plat::PeekInputEvent(i, ev); ++i) {
    const plat::KeyEvent& k = ev.key;
    const bool ctrl = (k.controlKeyState & (plat::LeftCtrlPressed | plat::RightCtrlPressed)) != 0;
    if (ev.kind == plat::InputEvent::Kind::Key && k.keyDown &&
        (k.virtualKey == plat::VkEscape || (ctrl && k.virtualKey == 'C'))) {
      plat::DropInputEvents(notice.typedAhead);
      return false;
    }
  }
  return true;
}

void ShowStop(const ConversionRun& run, const std::string& database) {
  const StopTexts texts = DescribeStop(run.Stop, database);
  WriteAt("", 1, kStallRow, 0, kFieldWidth);
  WriteAt(texts.headline, 1, 17, 0, kFieldWidth);
  WriteAt(texts.detail, 1, 18, 0, kFieldWidth);
  const std::string unchanged = DatabaseAfterStop(run.Stop, database);
  WriteAt(unchanged, 1, 19, 0, kFieldWidth);
  Log(texts.protocol);
  Log(Text(Tx::ConversionStopped, {unchanged}));
  RunOutcome.lastConversionFailed = true;
  WriteScriptLine(ConversionLine(database, run.ScanCounters, texts.outcome, run.NfoOnlyFolders));
  WriteAt(Text(Tx::EmptyXmlDirsIn, {ProtocolPath}), 1, 22, kLabelColor, 0);
  if (ProtocolFile) ProtocolFile->Flush();
}

// On disk before the long work: a run ended by a signal still shows when it began.
void LogPassStart() {
  Log("");
  Log(TodayText() + " " + NowText());
  Log("");
  if (ProtocolFile) ProtocolFile->Flush();
}

ConversionInput RunInput(const std::string& startPath, StallNotice& notice) {
  return {.StartPath = startPath,
          .DatabaseName = Settings.Zieldb,
          .Table = Settings.Table,
          .FolderAsUtf8 = Settings.FolderAsUtf8,
          .ReadNfo = Settings.ReadNfo,
          .StatementFolder = ProgramFolder,
          .Protocol = LogNow,
          .Observer = ShowProgress,
          .Stalled = [&notice](int seconds) { return ServeStall(notice, seconds); },
          .ShareTimeout = ShareTimeoutSeconds(plat::EnvironmentValue("VORLASQL_SHARE_TIMEOUT"))};
}

// Row 20 while a conversion runs: how many XML files so far, of how many where that is
// known, and Esc's question whether to stop it.
struct RunWatch {
  using Clock = std::chrono::steady_clock;
  const StallNotice* notice = nullptr;
  Clock::time_point started = Clock::now(), phaseStarted = started, shown{};
  bool reading = false;  // the files are being taken; before, the scan finds them
  int32_t done = 0, of = 0;
  size_t typedAhead = 0;  // events waiting as the conversion began: they are the editor's
  bool drawn = false;
};

// A few times a second at most: the row is text the terminal must be sent.
constexpr auto kWatchGap = std::chrono::milliseconds(250);

void ShowWatch(RunWatch& w, bool now = false) {
  const auto t = RunWatch::Clock::now();
  if (w.notice->shown || (!now && w.drawn && t - w.shown < kWatchGap)) return;
  w.shown = t;
  w.drawn = true;
  const auto seconds = [](RunWatch::Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
  };
  const std::string phase(Text(w.reading ? Tx::ProgressRead : Tx::ProgressFound));
  const std::string total = std::to_string(seconds(t - w.started));
  std::string row;
  if (w.of > 0 && w.done <= w.of) {
    const int64_t percent = int64_t{w.done} * 100 / w.of;
    // The rate so far: of the phase, which is what the rest of it will take.
    const auto spent = t - w.phaseStarted;
    const std::string left =
        w.done == 0 ? std::string("?") : std::to_string(seconds(spent * (w.of - w.done) / w.done));
    row = Text(Tx::ProgressOf, {phase, IntToShort(w.done), IntToShort(w.of), std::to_string(percent),
                                total, left});
  } else {
    row = Text(Tx::ProgressCount, {phase, IntToShort(w.done), total});
  }
  WriteAt(row, 1, kStallRow, 0, kFieldWidth);
}

bool IsKeyDown(const plat::InputEvent& ev) { return ev.kind == plat::InputEvent::Kind::Key && ev.key.keyDown; }

// Esc typed while the conversion runs asks whether to stop it. Keys typed before the Esc
// keep their places for the editor; the Esc and the answer are taken.
bool AskToStop(RunWatch& w, std::string& reason) {
  plat::InputEvent ev;
  size_t at = w.typedAhead;
  while (plat::PeekInputEvent(at, ev) && !(IsKeyDown(ev) && ev.key.virtualKey == plat::VkEscape)) ++at;
  if (!plat::PeekInputEvent(at, ev)) return false;
  plat::DropInputEvents(at);
  WriteAt(std::string(Text(Tx::StopQuestion)) + std::string(Text(Tx::YesNo)), 1, kStallRow, AlertColor,
          kFieldWidth);
  PresentNow();
  bool stop = false;
  for (;;) {
    if (!plat::PeekInputEvent(at, ev)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    plat::DropInputEvents(at);
    if (!IsKeyDown(ev)) continue;
    const char16_t c = ev.key.character;
    const uint16_t vk = ev.key.virtualKey;
    if (vk == 'J' || vk == 'Y' || c == u'j' || c == u'J' || c == u'y' || c == u'Y') {
      stop = true;
      break;
    }
    if (vk == 'N' || c == u'n' || c == u'N' || vk == plat::VkEscape || vk == plat::VkReturn) break;
  }
  WriteAt("", 1, kStallRow, 0, kFieldWidth);
  w.drawn = false;
  if (stop)
    reason = Text(Tx::StoppedAfter, {std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                         RunWatch::Clock::now() - w.started).count())});
  else
    ShowWatch(w, true);
  PresentNow();
  return stop;
}

// A conversion's input that also shows its progress on row 20 and asks on Esc.
void Watch(ConversionInput& input, RunWatch& watch, const StallNotice& notice) {
  watch.notice = &notice;
  plat::InputEvent ev;
  while (plat::PeekInputEvent(watch.typedAhead, ev)) ++watch.typedAhead;
  input.Observer = [&watch](Progress step, const ScanCountersRecord& c) {
    ShowProgress(step, c);
    if (watch.reading) return;
    watch.done = c.XmlFileCount;
    ShowWatch(watch);
  };
  input.Reading = [&watch](bool reading, int32_t taken, int32_t of) {
    if (reading && !watch.reading) watch.phaseStarted = RunWatch::Clock::now();
    watch.reading = reading;
    watch.of = of;
    if (reading) watch.done = taken;
    ShowWatch(watch);
  };
  // Only a screen someone sees asks.
  if (plat::StandardOutputIsTerminal())
    input.StopAsked = [&watch](std::string& reason) { return AskToStop(watch, reason); };
}

// Whether the start path names a folder, asked on a worker: a share that does not
// answer is left with Esc or at the deadline, shown and counted as a conversion ended
// so, and the dialogue stops asking it until the user confirms a path again.
bool CheckFolder(Dialogue& d) {
  ConversionRun run;
  StallNotice notice;
  run.Input = RunInput(d.startPath, notice);
  const std::optional<bool> found = CheckOnWorker(run, d.startPath, IsStartFolder);
  if (found) return *found;
  LogPassStart();
  ShowStop(run, d.startPath + Settings.Zieldb);
  d.shareSilent = true;
  return false;
}

// A name from the database (UTF-8) as the protocol writes names: in Windows-1252 where
// it has a form there.
std::string ProgramName(std::string_view utf8) {
  std::string out;
  return cp::Utf8ToCp1252(utf8, out) ? out : std::string(utf8);
}

std::string ChangeCountsText(const CatalogueChange& change) {
  return Text(Tx::ChangeCounts,
              {IntToShort(change.Added), IntToShort(change.Removed), IntToShort(change.Changed)});
}

// One line per movie the load adds, removes or changes.
std::vector<std::string> ChangeLines(const CatalogueChange& change) {
  std::vector<std::string> lines;
  lines.reserve(change.Movies.size());
  for (const MovieChange& m : change.Movies) {
    const std::string folder = ProgramName(m.Folder);
    switch (m.What) {
      case MovieChange::Kind::Added:
        lines.push_back(Text(Tx::ChangeAdded, {folder}));
        break;
      case MovieChange::Kind::Removed:
        lines.push_back(Text(Tx::ChangeRemoved, {folder}));
        break;
      case MovieChange::Kind::Changed:
        lines.push_back(Text(Tx::ChangeChanged, {folder, ProgramName(m.Detail)}));
        break;
    }
  }
  return lines;
}

// What a successful load changed, for the protocol: the movies and the three numbers, or,
// without a previous table, how many the new catalogue holds.
void LogChange(const ConversionRun& run, const CatalogueChange& change) {
  if (run.Previous.Found != PreviousTableRecord::Shape::Catalogue) {
    LogNow(Text(Tx::CatalogueMadeAnew, {IntToShort(static_cast<int32_t>(run.StatementList.size()))}));
    return;
  }
  for (const std::string& line : ChangeLines(change)) Log(line);
  LogNow(ChangeCountsText(change));
}

// The script's form of a program text: the protocol's lines in UTF-8 with the line end.
void PrintLine(std::string_view line) { plat::WriteStandardOutput(cp::MixedToUtf8(line) + "\n"); }

// Whether a load that removes too many movies may go on: at the screen the user says so;
// unattended only VORLASQL_ALLOW_SHRINK=1 lets it.
bool MayShrink(const std::string& count, bool dryRun) {
  const bool allowed = plat::EnvironmentValue("VORLASQL_ALLOW_SHRINK") == "1";
  if (dryRun || !plat::StandardOutputIsTerminal()) return allowed;
  WriteAt(count, 1, 17, 0, kFieldWidth);
  PresentNow();
  const std::string question(Text(Tx::ShrinkQuestion));
  const bool yes = AskYesNo(question, static_cast<int>(question.size()) + 6, 18, AlertColor);
  WriteAt("", 1, 17, 0, kFieldWidth);
  return yes;
}

// The load refused: nothing written, the movies that would have gone named.
void RefuseShrink(const ConversionRun& run, const std::string& database, const CatalogueChange& change,
                  const std::string& count, bool dryRun) {
  const std::string unchanged = Text(Tx::Unchanged, {database});
  const std::string outcome = count + ", " + unchanged;
  WriteAt(count, 1, 17, 0, kFieldWidth);
  WriteAt("", 1, 18, 0, kFieldWidth);
  WriteAt(unchanged, 1, 19, 0, kFieldWidth);
  for (const MovieChange& m : change.Movies)
    if (m.What == MovieChange::Kind::Removed) {
      const std::string line = Text(Tx::WouldBeRemoved, {ProgramName(m.Folder)});
      if (dryRun)
        PrintLine(line);
      else
        Log(line);
    }
  Log(outcome);
  RunOutcome.lastConversionFailed = true;
  WriteScriptLine(ConversionLine(database, run.ScanCounters, outcome, run.NfoOnlyFolders,
                                 ChangeCountsText(change)));
  WriteAt(Text(Tx::EmptyXmlDirsIn, {ProtocolPath}), 1, 22, kLabelColor, 0);
  if (ProtocolFile) ProtocolFile->Flush();
}

// Processed input while a conversion runs on a terminal of POSIX: Ctrl+C ends the program
// as SIGINT does. The editor and the chooser read it as a key.
struct CtrlCEnds {
  CtrlCEnds() {
    if (!plat::kWindows) SetProcessedInput(true);
  }
  ~CtrlCEnds() {
    if (!plat::kWindows) SetProcessedInput(false);
  }
};

void Convert(Dialogue& d, bool dryRun = false) {
  ClearStatusLine();
  d.shareSilent = false;
  if (d.startPath != d.savedStartPath && !dryRun)
    WriteSettingValue(SettingsPath, "Programm", "Quelle", QuoteValue(SettingsText(d.startPath)));
  d.savedStartPath = d.startPath;
  ConversionRun run;
  StallNotice notice;
  run.Input = RunInput(d.startPath, notice);
  run.Input.DryRun = dryRun;
  if (dryRun) run.Input.Protocol = nullptr;
  RunWatch watch;
  if (!dryRun) Watch(run.Input, watch, notice);
  const CtrlCEnds ctrlC;
  for (int row : {9, 16, 17}) BlankRow(row);
  static const Tx kLabels[] = {Tx::LabelFolders, Tx::LabelXmlFiles, Tx::LabelEmptyXml,
                               Tx::LabelEmptyDirs};
  for (int i = 0; i < 4; ++i) {
    WriteAt(Text(kLabels[i]), 1, 11 + i, kLabelColor, 0);
    ClrEol();
  }
  for (int row = 11; row <= 14; ++row) WriteNumberAt(0, kCounterColumn, row, 0, kCounterWidth);
  LogPassStart();
  SetColorCode(0);
  for (int row = 16; row <= 23; ++row) BlankRow(row);
  SetColorCode(AlertColor);

  const bool failed = BuildStatementList(run);
  const bool stopped = run.Stop.Kind != RunStop::None;
  if (failed && !stopped)
    WriteAt(" " + std::string(Text(Tx::StatementListFailed)) + " ", 1, 18, AlertColor, 0);
  LogCounters(run.ScanCounters);
  const std::string database = d.startPath + Settings.Zieldb;
  if (stopped) {
    ShowStop(run, database);
    d.shareSilent = run.Stop.Kind == RunStop::Cancelled || run.Stop.Kind == RunStop::TimedOut;
    return;
  }
  if (failed) {
    WriteAt("", 1, kStallRow, 0, kFieldWidth);
    RunOutcome.lastConversionFailed = true;
    const std::string why = std::string(Text(Tx::StatementListFailed)) + ": " +
                            run.StatementFilePath + ": " + run.StatementFileReason;
    LogNow(why);
    WriteScriptLine(ConversionLine(database, run.ScanCounters, why, run.NfoOnlyFolders));
    return;
  }
  // The table the load would replace, read first: what goes and what changes is told by it.
  if (!ReadPreviousTable(run)) {
    ShowStop(run, database);
    d.shareSilent = true;
    return;
  }
  LoadResult unread;
  const bool readable = run.Previous.ErrorText.empty();
  const bool hadTable = run.Previous.Found == PreviousTableRecord::Shape::Catalogue;
  if (run.Previous.Found == PreviousTableRecord::Shape::Other) LogNow(Text(Tx::OtherShapeTable, {Settings.Table}));
  const CatalogueChange change = CompareCatalogues(run.Previous.Rows, run.StatementList);
  const std::string counts = ChangeCountsText(change);
  if (readable && hadTable && RemovesTooMany(change, run.Previous.Rows.size())) {
    const std::string count = Text(Tx::ShrinkCount, {IntToShort(change.Removed),
                                                     IntToShort(static_cast<int32_t>(run.Previous.Rows.size()))});
    if (!MayShrink(count, dryRun)) {
      WriteAt("", 1, kStallRow, 0, kFieldWidth);
      RefuseShrink(run, database, change, count, dryRun);
      return;
    }
  }
  if (dryRun && readable) {
    for (const std::string& line : ChangeLines(change)) PrintLine(line);
    RunOutcome.anyConversionSucceeded = true;
    WriteScriptLine(ConversionLine(database, run.ScanCounters,
                                   Text(Tx::DryRunOutcome, {Text(Tx::Unchanged, {database})}),
                                   run.NfoOnlyFolders, counts));
    return;
  }
  if (!readable) {
    // The table cannot be read where the load would begin to replace it.
    unread = UnreadTableResult(run);
    LogNow(Text(Tx::LoadErrorLine, {std::to_string(unread.LineNumber), unread.ErrorText}));
  }
  if (dryRun) {
    RunOutcome.lastConversionFailed = true;
    WriteScriptLine(ConversionLine(database, run.ScanCounters,
                                   Text(Tx::ErrorInLine, {IntToShort(unread.LineNumber), unread.ErrorText}),
                                   run.NfoOnlyFolders));
    return;
  }
  WriteAt(Text(Tx::Writing, {database}), 1, 16, 0, kFieldWidth);
  PresentNow();  // the load writes nothing to the screen for a while
  const LoadResult& result = readable ? LoadDatabase(run) : unread;
  if (run.Stop.Kind != RunStop::None) {  // the share stopped answering under the load
    ShowStop(run, database);
    d.shareSilent = true;
    return;
  }
  WriteAt("", 1, kStallRow, 0, kFieldWidth);
  WriteAt(Text(Tx::Writing, {database}), 1, 16, kLabelColor, kFieldWidth);
  if (result.ErrorText.empty()) {
    WriteAt(Text(Tx::NoErrorsRow), 1, 17, kLabelColor, kFieldWidth);
    WriteAt(counts, 1, 18, kLabelColor, kFieldWidth);
    Log("");
    Log(Text(Tx::MadeWithoutErrors, {database}));
    LogChange(run, change);
    if (hadTable) {
      std::string path, reason;
      if (!KeepPreviousTable(run, path, reason)) throw IoError(path, reason);
    }
    RunOutcome.anyConversionSucceeded = true;
    RunOutcome.lastConversionFailed = false;
  } else {
    const std::string line = IntToShort(result.LineNumber);
    const std::string statementsIn = Text(Tx::StatementsIn, {run.StatementFilePath});
    WriteAt(Text(Tx::ErrorInLineRow, {line}), 1, 17, 0, kFieldWidth);
    WriteAt(result.ErrorText, 1, 18, 0, kFieldWidth);
    WriteAt(statementsIn, 1, 19, 0, 0);
    Log("");
    Log(Text(Tx::ErrorMaking, {database}));
    Log(Text(Tx::ErrorAtLine, {result.ErrorText, line}));
    Log(Text(Tx::FailingLine, {result.CurrentStatement}));
    Log(statementsIn);
    RunOutcome.lastConversionFailed = true;
  }
  const std::string outcome =
      result.ErrorText.empty() ? std::string(Text(Tx::NoErrors))
                               : Text(Tx::ErrorInLine, {IntToShort(result.LineNumber), result.ErrorText});
  WriteScriptLine(ConversionLine(database, run.ScanCounters, outcome, run.NfoOnlyFolders,
                                 result.ErrorText.empty() ? counts : std::string()));
  WriteAt(Text(Tx::EmptyXmlDirsIn, {ProtocolPath}), 1, 22, kLabelColor, 0);
  WriteAt(Text(Settings.OverwriteProtocol ? Tx::ProtocolMadeAnew : Tx::ProtocolAppended), 1, 23,
          kLabelColor, 0);
  // The result is on disk before the next wait for a key, however the run ends then.
  if (ProtocolFile) ProtocolFile->Flush();
}

}  // namespace

void ConversionDialogue(const SettingsLoadResult& settingsLoad) {
  if (!ShowTargets(settingsLoad)) return;
  CreateChooserStateFile();
  // Runs also when input ends or a run file fails inside the dialogue.
  struct Closing {
    ~Closing() {
      plat::DeleteFile(ChooserStatePath);  // gone or not, nothing more to do
    }
  } closing;

  Dialogue d;
  d.startPath = d.savedStartPath = StoredStartPath(Settings.Quelle);
  // The file keeps "." as the user wrote it: the folder it stands for is no new path.
  if (IsDotFolder(Settings.Quelle) && CheckFolder(d)) d.savedStartPath = d.startPath;
  d.chooserBaseFolder = Settings.Quelle.empty() ? StartFolder : FolderPart(Settings.Quelle);

  for (;;) {
    WriteAt(Text(Tx::EscEnd), 2, 25, AlertColor, 0);
    WriteAt(Text(Tx::StartPathLabel), 1, 7, kLabelColor, 0);
    d.found = !d.shareSilent && CheckFolder(d);
    if (!d.found && !d.startPath.empty() && !d.shareSilent) ShowNotFound(d.startPath);
    if (d.found && Settings.AutoStart) {
      ShowPath(d.startPath);
      d.escaped = false;
    } else if (d.shareSilent && Settings.AutoStart) {
      d.escaped = true;  // the look-up ended as a conversion would: the pass is over
    } else {
      EditUntilFound(d);
    }
    if (!d.escaped) Convert(d);
    ClearStatusLine();
    if (Settings.AutoStart) {
      WriteAt(Text(Tx::ConvertedAutomatically), 2, 25, AlertColor, 0);
      return;
    }
    if (d.escaped) return;
  }
}

void DryRunConversion(const SettingsLoadResult& settingsLoad) {
  // Unattended: whatever stops it, nothing follows.
  RunOutcome.endedByEndOfInput = true;
  if (!ShowTargets(settingsLoad)) return;
  Dialogue d;
  d.startPath = d.savedStartPath = StoredStartPath(Settings.Quelle);
  if (d.startPath.empty()) {
    RunOutcome.stopReason = Text(Tx::PathNotFound);
    return;
  }
  if (!CheckFolder(d)) {
    if (!d.shareSilent) RunOutcome.stopReason = std::string(Text(Tx::PathNotFound)) + ": " + d.startPath;
    return;
  }
  Convert(d, true);
}
