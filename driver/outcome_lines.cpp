// outcome_lines.cpp - the lines for scripts.
#include "driver/outcome_lines.h"

#include "base/short_text.h"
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
                           std::string_view outcome) {
  // Counters 3, 12, 1, 0 give "3 Verzeichnisse, 12 XML-Dateien, 1 leere XML, 0 leere Dir: ".
  return Line(std::string(database) + ": " + IntToShort(counters.FolderCount) + " Verzeichnisse, " +
              IntToShort(counters.XmlFileCount) + " XML-Dateien, " +
              IntToShort(counters.EmptyXmlCount) + " leere XML, " +
              IntToShort(counters.EmptyFolderCount) + " leere Dir: " + std::string(outcome));
}

std::string StopLine(std::string_view reason) { return Line(reason); }

void WriteScriptLine(std::string_view line) {
  if (!plat::StandardOutputIsTerminal()) plat::WriteStandardOutput(line);
}
