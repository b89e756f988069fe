// driver.h - the program's spine: module start-up with the single-instance guard and
// the program paths, the run files Liste.txt and Protokoll.TXT, and the conversion
// dialogue that is the main loop; with the screen frame (title and status bars) below it.
#pragma once

#include <string>
#include <string_view>

#include "base/text_file.h"
#include "driver/screen_frame.h"
#include "settings/settings.h"

inline constexpr std::string_view ProgramVersion = VORLA_VERSION;
inline constexpr std::string_view InstanceLockName = "Ormakon";

extern TextFile ListFile;      // Liste.txt, open for the whole run
extern TextFile ProtocolText;  // Protokoll.TXT; ProtocolFile points here while open
extern TextFile* ProtocolFile;  // where protocol lines go; null: none

// How the run went, for the exit code.
struct RunOutcomeRecord {
  bool anyConversionSucceeded = false;
  bool lastConversionFailed = false;  // database error or STMT.TXT not created
  bool endedByEndOfInput = false;
  // Why the run converted nothing, where it stopped for a reason of its own
  // ("Zieldb fehlt"); the line for scripts names it. Program text.
  std::string stopReason;
};
extern RunOutcomeRecord RunOutcome;
// 0 normal end; 1 input ended before any conversion succeeded, or the last
// conversion failed. (2, the input/output error stop, is decided in main.)
int RunExitCode();

// Console, box layer, path helpers, then the guard and the program paths. False when
// another copy runs: the message box has been shown and nothing was touched.
// screen: false for a dry run, which shows none and takes the terminal over for nothing.
bool ModuleStartup(bool screen = true);
// Title bar, Liste.txt, settings, protocol, the dialogue, the end prompt; returns the
// exit code. End of input unwinds to its end; IoError passes through.
int StartupSequence();

// settingsLoad: how the settings file was read; a file that could not be taken is
// named instead of its missing keys.
void ConversionDialogue(const SettingsLoadResult& settingsLoad = {});
// --dry-run: Quelle converted as an unattended run converts it, without the screen; the
// changes and the line for scripts go to standard output, and nothing is written.
void DryRunConversion(const SettingsLoadResult& settingsLoad);
// Settings (the file is not made when missing), then the dry run; returns the exit code.
int DryRunSequence();
// The console kit's start values from the settings: the editor's mode and the capture's
// number, which goes back into Settings and the settings file after each capture.
void HandSettingsToConsole();
