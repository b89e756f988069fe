// Entry point: the command line, module start-up, then the start-up sequence. An
// input/output error stops the run here: the terminal is given back and the failing
// file is named.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/text_file.h"
#include "base/texts.h"
#include "console/console.h"
#include "conversion/conversion.h"
#include "conversion/worker_pool.h"
#include "driver/command_line.h"
#include "driver/driver.h"
#include "driver/outcome_lines.h"
#include "platform/codepage.h"
#include "platform/platform.h"

namespace {

std::string Utf8Text(Tx id) { return cp::Cp1252ToUtf8(Text(id)); }

void ReportIoError(const IoError& e) {
  const std::string file = cp::Cp1252ToUtf8(e.path);
  const std::string host = plat::HostPathUtf8(e.path);
  std::fprintf(stderr, "Vorla-SQL: %s\n%s%s\n", Utf8Text(Tx::IoError).c_str(),
               Utf8Text(Tx::IoErrorFile).c_str(), file.c_str());
  if (!host.empty() && host != file) std::fprintf(stderr, "         (%s)\n", host.c_str());
  std::fprintf(stderr, "%s%s\n%s.\n", Utf8Text(Tx::IoErrorReason).c_str(),
               cp::MixedToUtf8(e.reason).c_str(), Utf8Text(Tx::ProgramStopped).c_str());
  WriteScriptLine(StopLine(std::string(Text(Tx::IoError)) + ": " + e.path + ": " + e.reason));
}

// Arguments are answered before the lock and before any file: --help and --version
// work beside a running copy and in a folder that cannot be written.
int AnswerArguments(const std::vector<std::string>& args) {
  const CommandLineAnswer answer =
      AnswerCommandLine(args, {plat::kWindows, SqliteVersion(), plat::CollationLibraryVersion()});
  if (!answer.error.empty()) plat::WriteStandardError(answer.error);
  std::string reason;
  if (!answer.output.empty() && !plat::WriteStandardOutput(answer.output, &reason)) {
    plat::WriteStandardError("vorla-sql: " + Utf8Text(Tx::OutputNotWritable) + ": " + cp::MixedToUtf8(reason) + "\n");
    return 2;
  }
  return answer.exitCode;
}

// Workers left stuck on a share that did not answer are not waited for: everything is
// written by now, and the process ends as soon as the system lets it.
int Finish(int code) {
  if (WorkerPool::AnyAbandoned()) plat::EndProcessNow(code);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Memory in 2 MB pages where the system gives them, then the heap's bound for blocks
  // that go back to the system (platform.h says what each step buys).
  plat::RestartForHugePages(argv);
  plat::SetUpProcessMemory();
  // The settings file's language, before the first text (--help's too).
  DeriveProgramPaths(plat::ProgramFilePath());
  ChooseLanguage(ReadLanguageSetting(SettingsPath));
  const std::vector<std::string> args = plat::CommandLineArguments(argc, argv);
  const bool dryRun = !args.empty() && AnswerCommandLine(args, {}).dryRun;
  if (!args.empty() && !dryRun) return AnswerArguments(args);
  if (dryRun) WriteScriptLinesAlways();
  int code = 0;
  try {
    if (dryRun)
      code = ModuleStartup(false) ? DryRunSequence() : 1;
    else
      code = ModuleStartup() ? StartupSequence() : 0;
  } catch (const IoError& e) {
    plat::ConsoleRestore();
    ReportIoError(e);
    return Finish(2);
  } catch (const EndOfInput&) {
    code = 1;  // input ended at the second-copy message: nothing was done
  } catch (const std::exception& e) {
    // Not a run-file failure, but the terminal must still come back before the report.
    plat::ConsoleRestore();
    std::fprintf(stderr, "Vorla-SQL: %s: %s\n", Utf8Text(Tx::Abort).c_str(), e.what());
    WriteScriptLine(StopLine(std::string(Text(Tx::Abort)) + ": " + e.what()));
    return Finish(2);
  }
  plat::ConsoleRestore();
  // A failed conversion has told the script already; any other failure says why here.
  if (code == 1 && !RunOutcome.lastConversionFailed)
    WriteScriptLine(StopLine(RunOutcome.stopReason.empty() ? std::string(Text(Tx::InputEndedFirst))
                                                           : RunOutcome.stopReason));
  return Finish(code);
}
