// share_wait.h - the main thread's wait for the workers: the screen kept up to date, a
// notice once nothing has come back for a while, the user's Esc and the deadline.
#pragma once

#include <chrono>

#include "conversion/conversion.h"

// Thrown out of a wait that is to end; the run's Stop says why.
struct WaitEnded {};

class ShareWait {
 public:
  explicit ShareWait(ConversionRun& run);
  // One turn of a wait for a worker's result; throws WaitEnded when the user or the
  // deadline ends the run.
  void Tick();
  // A result came back: the notice goes, the clock starts again.
  void Answered();

 private:
  using Clock = std::chrono::steady_clock;
  ConversionRun& run_;
  Clock::time_point since_;
  bool noticed_ = false;
};
