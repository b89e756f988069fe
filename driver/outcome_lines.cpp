// outcome_lines.cpp - the lines for scripts.
#include "driver/outcome_lines.h"

#include "base/short_text.h"
#include "base/texts.h"
#include "platform/codepage.h"
#include "platform/platform.h"

namespace {

// Both line builders pass their text through Line, which adds the program prefix, converts to
// UTF-8 and ends the line; WriteScriptLine then sends it only when standard output is not a
// terminal.
std::string Line(std::string_view text) {
  std::string line = "Vorla-SQL: " + cp::MixedToUtf8(text);
  // A reason from the system or the database must not break the one-line form.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  // Added after the loop, which would otherwise turn this line end into a space too.
  return line + "\n";
}

}  // namespace

std::string ConversionLine(std::string_view database, const ScanCountersRecord& counters,
                           std::string_view outcome, int32_t nfoOnly, std::string_view changes) {
  const auto count = [](int32_t n, Tx what) { return IntToShort(n) + " " + std::string(Text(what)); };
  return Line(std::string(database) + ": " + count(counters.FolderCount, Tx::CountFolders) + ", " +
              count(counters.XmlFileCount, Tx::CountXmlFiles) + ", " +
              count(counters.EmptyXmlCount, Tx::CountEmptyXml) + ", " +
              count(counters.EmptyFolderCount, Tx::CountEmptyDirs) +
              (nfoOnly > 0 ? ", " + count(nfoOnly, Tx::CountNfoOnly) : std::string()) +
              (changes.empty() ? std::string() : ", " + std::string(changes)) + ": " +
              std::string(outcome));
}

std::string StopLine(std::string_view reason) { return Line(reason); }

namespace {
bool gAlways = false;  // one of a kind: the program's way of running
}  // namespace

void WriteScriptLinesAlways() { gAlways = true; }

void WriteScriptLine(std::string_view line) {
  if (gAlways || !plat::StandardOutputIsTerminal()) plat::WriteStandardOutput(line);
}
