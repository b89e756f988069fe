// command_line.h - what the program's arguments ask for. Decided before the program
// takes its lock or touches a file: no argument starts the program; --help and
// --version only print; --dry-run (-n) converts Quelle without writing anything.
#pragma once

#include <string>
#include <vector>

// What the answers depend on beyond the arguments.
struct CommandLineFacts {
  bool windows = false;          // "/?" asks for help too; there is no drive map
  std::string sqliteVersion;     // "3.40.1"
  std::string collationLibrary;  // "ICU 72.1"; empty where the system collates
};

struct CommandLineAnswer {
  bool run = false;    // start the program
  bool dryRun = false;  // --dry-run: convert Quelle as an unattended run, write nothing
  std::string output;  // UTF-8 for standard output
  std::string error;   // UTF-8 line for standard error
  int exitCode = 0;
};

inline constexpr int kUsageErrorExitCode = 64;

CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& args,
                                    const CommandLineFacts& facts);

// An argument fit to show on a terminal: control characters and bytes that are not
// UTF-8 as \xNN, cut after maxCharacters with "...".
std::string PrintableArgument(std::string_view arg, size_t maxCharacters = 60);
