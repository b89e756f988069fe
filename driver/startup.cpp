// startup.cpp - module start-up, the single-instance guard, and Liste.txt and
// Protokoll.TXT around the conversion dialogue.
#include <string>

#include "base/path_helpers.h"
#include "base/short_text.h"
#include "base/texts.h"
#include "console/console.h"
#include "driver/driver.h"
#include "driver/screen_frame.h"
#include "platform/platform.h"
#include "settings/settings.h"

TextFile ListFile;
TextFile ProtocolText;
TextFile* ProtocolFile = nullptr;
RunOutcomeRecord RunOutcome;

namespace {

std::string TitleBarText() { return std::string(ProgramTitle) + "  " + std::string(VersionText); }

void OpenProtocol() {
  if (Settings.OverwriteProtocol) {
    ProtocolText.Open(ProtocolPath, TextFile::Mode::Create);
  } else {
    if (!ProtocolText.TryOpen(ProtocolPath, TextFile::Mode::Append))
      ProtocolText.Open(ProtocolPath, TextFile::Mode::Create);
    ProtocolText.WriteLine("");
  }
  ProtocolFile = &ProtocolText;
  // Whatever the program waits on then, the protocol says how it ended.
  ProtocolText.NoteEndingSignal(std::string(Text(Tx::EndedBySignal)));
}

void WriteListFile() {
  ListFile.WriteLine(BareProgramName + " " + std::string(VersionText) + "   " + TodayText() + " " +
                     NowText());
  ListFile.WriteLine(Text(Tx::ListProgramPath, {ProgramFolder}));
  ListFile.Flush();
  ListFile.WriteLine(Text(Tx::ListProtocol, {ProtocolPath, Settings.OverwriteProtocol ? "TRUE" : "FALSE"}));
  ListFile.Flush();
}

}  // namespace

void HandSettingsToConsole() {
  EditorMode = {Settings.InsertMode, Settings.CursorNormalLines};
  SetCaptureNumbering(Settings.PrintScreenNr, [](uint16_t next) {
    Settings.PrintScreenNr = next;
    WriteSettingValue(SettingsPath, "Programm", "PrintScreenNr", IntToShort(next));
  });
}

int RunExitCode() {
  if (RunOutcome.lastConversionFailed) return 1;
  if (RunOutcome.endedByEndOfInput && !RunOutcome.anyConversionSucceeded) return 1;
  return 0;
}

bool ModuleStartup(bool screen) {
  if (screen) ConsoleInit();  // screen 80x25, code page 850, processed input off
  InitPathHelpers();
  if (screen) InitScreenCapture();
  if (!plat::AcquireInstanceLock(InstanceLockName)) {
    RunOutcome.stopReason = Text(Tx::MultipleCallStop);
    CaptureHotKey = HotKeyOff;  // the refused copy writes no file, not even a screen capture
    if (screen) ShowMessageBox(5, 10, Text(Tx::MultipleCallBox));
    return false;
  }
  DeriveProgramPaths(plat::ProgramFilePath());
  return true;
}

int StartupSequence() {
  SetWindow(1, 1, 80, 25);
  SetColorCode(0);
  ClrScr();
  SetConsoleTitleText(ProgramTitle);
  SetCursorShape(Settings.CursorNormalLines, false);
  ClrScr();

  try {
    ListFile.Open(ProgramFolder + "Liste.txt", TextFile::Mode::Create);
    DrawTitleBar(TitleBarText());
    const SettingsLoadResult settingsLoad = LoadSettings(SettingsPath);
    HandSettingsToConsole();
    WriteListFile();
    OpenProtocol();
    ConversionDialogue(settingsLoad);
    WriteAt(Text(Tx::ToEndProgram), 42, 25, AlertColor, 0);
    WaitForEnterPrompt(60, 25, AlertColor);
  } catch (const EndOfInput&) {
    // Nobody is left to answer: end the run as at the end prompt.
    RunOutcome.endedByEndOfInput = true;
  } catch (const IoError& e) {
    // The stop is the protocol's last line, unless the protocol is what failed.
    if (ProtocolFile && e.path != ProtocolText.Path()) {
      try {
        ProtocolText.WriteLine("");
        ProtocolText.WriteLine(std::string(Text(Tx::IoError)) + ": " + e.path + ": " + e.reason + ", " +
                               std::string(Text(Tx::ProgramStopped)));
        ProtocolText.Flush();
      } catch (const IoError&) {
        // The report on the screen and the exit code still tell it.
      }
    }
    ProtocolFile = nullptr;
    throw;
  } catch (...) {
    ProtocolFile = nullptr;
    throw;
  }
  ProtocolFile = nullptr;
  ProtocolText.CloseQuietly();
  SetWindow(1, 1, 80, 25);
  SetColorCode(0);
  ClrScr();
  ListFile.CloseQuietly();
  return RunExitCode();
}

int DryRunSequence() {
  // A missing settings file leaves the defaults, which name no database.
  const SettingsLoadResult settingsLoad =
      PathExists(SettingsPath) ? LoadSettings(SettingsPath) : SettingsLoadResult{};
  DryRunConversion(settingsLoad);
  return RunExitCode();
}
