// run_report.h - how the conversion's parts tell the run's caller what happens.
#pragma once

#include "conversion/conversion_steps.h"

inline void Report(const ConversionRun& run, Progress step) {
  if (run.Input.Observer) run.Input.Observer(step, run.ScanCounters);
}

inline void Protocol(const ConversionRun& run, std::string_view line) {
  if (run.Input.Protocol) run.Input.Protocol(line);
}
