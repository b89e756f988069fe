// driver.h - the program's spine: module start-up with the single-instance guard and
// the program paths, the title and status bars, the run files Liste.txt and
// Protokoll.TXT, and the conversion dialogue that is the main loop.
#pragma once

#include <string_view>

#include "driver/version.h"
#include "platform/text_file.h"

// Name block at the left of the title bar.
inline constexpr std::string_view TitleName = "FILMDB";
inline constexpr std::string_view ProgramTitle = "Vorla-SQL";
inline constexpr std::string_view VersionText = "V" VORLA_VERSION " " VORLA_VERSION_DATE;
inline constexpr std::string_view ProgramVersion = VORLA_VERSION;
inline constexpr std::string_view InstanceLockName = "Ormakon";

extern TextFile ListFile;      // Liste.txt, open for the whole run
extern TextFile ProtocolText;  // Protokoll.TXT; ProtocolFile points here while open

// How the run went, for the exit code.
struct RunOutcomeRecord {
  bool anyConversionSucceeded = false;
  bool lastConversionFailed = false;  // database error or STMT.TXT not created
  bool endedByEndOfInput = false;
};
extern RunOutcomeRecord RunOutcome;
// 0 normal end; 1 input ended before any conversion succeeded, or the last
// conversion failed. (2, the input/output error stop, is decided in main.)
int RunExitCode();

// Console, box layer, path helpers, then the guard and the program paths. False when
// another copy runs: the message box has been shown and nothing was touched.
bool ModuleStartup();
// Title bar, Liste.txt, settings, protocol, the dialogue, the end prompt; returns the
// exit code. End of input unwinds to its end; IoError passes through.
int StartupSequence();

void DrawTitleBar(std::string_view text);
void ClearStatusLine();

void ConversionDialogue();
