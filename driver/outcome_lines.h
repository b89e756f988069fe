// outcome_lines.h - the line a script reads from standard output when it is not a
// terminal (cron, a pipe, a file): one per conversion as it ends, or one saying why a
// run that failed converted nothing. Nothing goes there when a terminal shows the screen.
#pragma once

#include <string>
#include <string_view>

#include "conversion/conversion.h"

// "Vorla-SQL: <database>: <counters>: <outcome>" as UTF-8 with its line end; database
// and outcome are program texts (Windows-1252, names possibly UTF-8).
// nfoOnly: movie folders with a media manager's .nfo but no XML, named when there are any;
// changes: what the load changes ("3 neu, 2 entfernt, 1 geändert"), last before the outcome.
std::string ConversionLine(std::string_view database, const ScanCountersRecord& counters,
                           std::string_view outcome, int32_t nfoOnly = 0,
                           std::string_view changes = {});
// "Vorla-SQL: <reason>" as UTF-8 with its line end.
std::string StopLine(std::string_view reason);
// Writes the line when standard output is not a terminal, or always once asked to (a dry
// run prints what it finds wherever its output goes). A line that cannot be written
// is dropped: the exit code still tells the script how the run went.
void WriteScriptLine(std::string_view line);
void WriteScriptLinesAlways();
