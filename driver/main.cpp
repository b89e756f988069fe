// Entry point: module start-up, then the start-up sequence. An input/output error
// stops the run here: the terminal is given back and the failing file is named.
#include <cstdio>
#include <exception>
#include <string>

#include "console/console.h"
#include "driver/driver.h"
#include "platform/codepage.h"
#include "platform/platform.h"
#include "platform/text_file.h"

namespace {

void ReportIoError(const IoError& e) {
  const std::string host = plat::HostPathUtf8(e.path);
  std::string where = cp::Cp1252ToUtf8(e.path);
  if (!host.empty() && host != where) where += " (" + host + ")";
  std::fprintf(stderr, "Vorla-SQL: Ein-/Ausgabefehler bei %s: %s\nProgramm abgebrochen.\n",
               where.c_str(), cp::MixedToUtf8(e.reason).c_str());
}

}  // namespace

int main() {
  int code = 0;
  try {
    code = ModuleStartup() ? StartupSequence() : 0;
  } catch (const IoError& e) {
    plat::ConsoleRestore();
    ReportIoError(e);
    return 2;
  } catch (const EndOfInput&) {
    code = 1;  // input ended at the second-copy message: nothing was done
  } catch (const std::exception& e) {
    // Not a run-file failure, but the terminal must still come back before the report.
    plat::ConsoleRestore();
    std::fprintf(stderr, "Vorla-SQL: Abbruch: %s\n", e.what());
    return 2;
  }
  plat::ConsoleRestore();
  return code;
}
