// startup.cpp - module start-up, the single-instance guard, the title and status
// bars, Liste.txt and Protokoll.TXT around the conversion dialogue.
#include <string>

#include "chooser/path_helpers.h"
#include "console/console.h"
#include "conversion/conversion.h"
#include "driver/driver.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "settings/short_text.h"

TextFile ListFile;
TextFile ProtocolText;
RunOutcomeRecord RunOutcome;

namespace {

constexpr uint8_t kBarColor = ColorYellowOnBlue;
constexpr uint8_t kNameColor = ColorLightCyanOnBlue;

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
}

void WriteListFile() {
  ListFile.WriteLine(BareProgramName + " " + std::string(VersionText) + "   " + TodayText() + " " +
                     NowText());
  ListFile.WriteLine("ProgrammPfad: " + ProgramFolder);
  ListFile.Flush();
  ListFile.WriteLine("Protokoll: " + ProtocolPath + " \xDC" "berschrieben=" +
                     (Settings.OverwriteProtocol ? "TRUE" : "FALSE"));
  ListFile.Flush();
}

}  // namespace

int RunExitCode() {
  if (RunOutcome.lastConversionFailed) return 1;
  if (RunOutcome.endedByEndOfInput && !RunOutcome.anyConversionSucceeded) return 1;
  return 0;
}

bool ModuleStartup() {
  ConsoleInit();  // screen 80x25, code page 850, processed input off
  InitPathHelpers();
  InitScreenCapture();
  if (!plat::AcquireInstanceLock(InstanceLockName)) {
    ShowMessageBox(5, 10, "Abruch wg. Mehrfachaufruf / Termination by reason of multiple call");
    return false;
  }
  DeriveProgramPaths(plat::ProgramFilePath());
  return true;
}

void ClearStatusLine() {
  ScreenState state;
  SaveScreenState(state);
  SetColorCode(AlertColor);
  GotoXY(1, 25);
  ClrEol();
  SetColorCode(NormalColor);
  RestoreScreenState(state);
}

void DrawTitleBar(std::string_view text) {
  text = text.substr(0, 80);
  CloseBoxesDownTo(0);
  SetWindow(1, 1, 80, 25);
  SetColorCode(NormalColor);
  ClrScr();
  SetColorCode(kBarColor);
  GotoXY(1, 1);
  ClrEol();
  const int n = static_cast<int>(TitleName.size());
  std::string name(1, ' ');
  name.append(TitleName);
  WriteAt(name.substr(0, 13), 1, 1, kNameColor, n + 2);
  std::string bar(text.substr(0, 59 - n));
  if (text.empty()) bar.append("  [").append(VersionText).append("]");
  WriteAt(bar, n + 3, 1, kBarColor, 77 - n);
  ShowKeyStates();
  ClearStatusLine();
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
    LoadSettings(SettingsPath);
    WriteListFile();
    OpenProtocol();
    ConversionDialogue();
    WriteAt("F\xFCr Programmende ", 42, 25, AlertColor, 0);
    WaitForEnterPrompt(60, 25, AlertColor);
  } catch (const EndOfInput&) {
    // Nobody is left to answer: end the run as at the end prompt.
    RunOutcome.endedByEndOfInput = true;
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
