// The command line's answers: which arguments start the program, print, or are refused.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Passes argument lists to AnswerCommandLine and checks the answer it returns: whether the program
// runs, the exit code, and the output and error texts. The system and library versions come in as
// facts, so the Windows and the Linux answers are both checked on whichever system runs the tests.
// PrintableArgument is also checked directly, and then through the error line that quotes a
// refused argument.
const CommandLineFacts kLinux{false, "3.40.1", "ICU 72.1"};
const CommandLineFacts kWindows{true, "3.40.1", ""};

struct Case {
  std::vector<std::string> args;
  const CommandLineFacts* facts;
  int exitCode;
  const char* outputHas;  // "" : no output
  const char* errorHas;   // "" : no error line
};

TEST(CommandLine, ArgumentsDecideWhatHappens) {
  // The system decides about "/?": help with the Windows facts, exit code 64 with the others. Of
  // several wrong arguments the first is named: {"--version", "x", "--help"} complains about x.
  const Case cases[] = {
      {{"--help"}, &kLinux, 0, "vorla-sql.INI", ""},
      {{"-h"}, &kLinux, 0, "VORLASQL_DRIVES", ""},
      {{"/?"}, &kWindows, 0, "Aufruf: vorla-sql.exe", ""},
      {{"--help"}, &kWindows, 0, "VORLASQL_FULL_READ=1", ""},
      {{"/?"}, &kLinux, 64, "", "unbekanntes Argument \"/?\""},
      {{"--version"}, &kLinux, 0, "Vorla-SQL 1.06\nSQLite 3.40.1\nICU 72.1\n", ""},
      {{"--version"}, &kWindows, 0, "Vorla-SQL 1.06\nSQLite 3.40.1\n", ""},
      {{"--HELP"}, &kLinux, 64, "", "unbekanntes Argument \"--HELP\" (Hilfe: vorla-sql --help)\n"},
      {{""}, &kLinux, 64, "", "unbekanntes Argument \"\""},
      {{"--help", "--version"}, &kLinux, 64, "", "\xC3\xBC" "berz\xC3\xA4hliges Argument \"--version\""},
      {{"--version", "x", "--help"}, &kLinux, 64, "", "unbekanntes Argument \"x\""},
      {{"--help", "--help"}, &kLinux, 64, "", "\"--help\""},
      {{"--dry-run", "-n"}, &kLinux, 64, "", "\"-n\""},
      {{"--DRY-RUN"}, &kLinux, 64, "", "unbekanntes Argument"},
      {{"--help"}, &kLinux, 0, "VORLASQL_ALLOW_SHRINK=1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const CommandLineAnswer a = AnswerCommandLine(c.args, *c.facts);
    EXPECT_FALSE(a.run);
    EXPECT_EQ(a.exitCode, c.exitCode);
    EXPECT_NE(a.output.find(c.outputHas), std::string::npos) << a.output;
    // find("") matches at position 0 in whatever text, so the search alone proves nothing for an
    // empty expectation; this comparison makes "" mean that no output came.
    EXPECT_EQ(a.output.empty(), *c.outputHas == 0);
    EXPECT_NE(a.error.find(c.errorHas), std::string::npos) << a.error;
    EXPECT_EQ(a.error.empty(), *c.errorHas == 0);
    if (!a.error.empty()) {
      // The first line end must also be the last character, which rules out a second line.
      EXPECT_EQ(a.error.find('\n'), a.error.size() - 1) << "one line: " << a.error;
    }
  }
  EXPECT_TRUE(AnswerCommandLine({}, kLinux).run);
  EXPECT_FALSE(AnswerCommandLine({}, kLinux).dryRun);
  for (const char* dry : {"--dry-run", "-n"}) {
    const CommandLineAnswer a = AnswerCommandLine({dry}, kWindows);
    EXPECT_TRUE(a.run && a.dryRun) << dry;
    EXPECT_EQ(a.output + a.error, "") << dry;
  }
}

TEST(CommandLine, HelpIsUtf8AndFitsTheTerminal) {
  for (const CommandLineFacts* facts : {&kLinux, &kWindows}) {
    const std::string help = AnswerCommandLine({"--help"}, *facts).output;
    EXPECT_NE(help.find("R\xC3\xBC" "ckgabewerte"), std::string::npos);
    for (const char* needed : {"Zieldb", "Table", "Quelle", "AutoStart", "\n  64  "}) {
      EXPECT_NE(help.find(needed), std::string::npos) << needed;
    }
    EXPECT_EQ(help.find("VORLASQL_DRIVES") == std::string::npos, facts->windows);
    size_t start = 0;
    // After the last line end, start is one past it, so it equals help.size() only if no text
    // follows.
    for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string_view line(help.data() + start, end - start);
      size_t columns = 0;
      // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so C3 BC adds one
      // column, not two.
      for (unsigned char b : line) columns += (b & 0xC0) != 0x80;
      EXPECT_LE(columns, 79u) << line;
    }
    EXPECT_EQ(start, help.size()) << "the text ends with a line end";
  }
}

TEST(CommandLine, ArgumentsAreShownSafely) {
  const struct {
    std::string arg;
    const char* shown;
  } cases[] = {
      {"plain text", "plain text"},
      {"M\xC3\xBCller", "M\xC3\xBCller"},                        // UTF-8 stays
      {"a\x1B[2Jb\x7F", "a\\x1B[2Jb\\x7F"},                      // terminal controls
      {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},                      // a C1 control in UTF-8
      {"M\xFCller\xC3", "M\\xFCller\\xC3"},                      // not UTF-8, cut sequence
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                       // a surrogate
      {std::string(100000, 'x'), "xxxxxxxxxx..."},
      {std::string(10, 'x'), "xxxxxxxxxx"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableArgument(c.arg, 10), c.shown);
  // The limit counts what was passed in, not the escaped text: with limit 2, two of the three
  // bytes appear as four characters apiece, then the dots.
  EXPECT_EQ(PrintableArgument(std::string(3, '\x01'), 2), "\\x01\\x01...");
  const std::string line = AnswerCommandLine({std::string(100000, '\xFF')}, kLinux).error;
  EXPECT_LT(line.size(), 400u);
  EXPECT_NE(line.find("\\xFF\\xFF..."), std::string::npos);
}

}  // namespace
