// share_wait.h - the main thread's wait for the workers: the screen kept up to date, a
// notice once nothing has come back for a while, the user's Esc and the deadline.
#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include "conversion/conversion.h"
#include "conversion/worker_pool.h"

// Thrown out of a wait that is to end; the run's Stop says why.
struct WaitEnded {};

class ShareWait {
 public:
  explicit ShareWait(ConversionRun& run);
  // One turn of a wait for a worker's result; throws WaitEnded when the user or the
  // deadline ends the run.
  void Tick();
  // A result came back: the notice goes, the clock starts again. Throws WaitEnded when
  // the user ends the run.
  void Answered();

 private:
  using Clock = std::chrono::steady_clock;
  // Whether the user asks to end the run, at most once a tick.
  void AskStop(Clock::time_point now);
  ConversionRun& run_;
  Clock::time_point since_;
  Clock::time_point asked_;
  bool noticed_ = false;
};

// job() on a worker of its own while the caller waits as for the scan's workers: the
// notice, Esc and the deadline. Nothing when the wait ended (run.Stop says why); the
// worker is then given up, so the job must own what it uses.
template <class Result, class Job>
std::optional<Result> AskWorker(ConversionRun& run, Job job) {
  WorkerPool pool(1);
  OrderedJobs<Result> answer(pool, 1);
  ShareWait wait(run);
  answer.Fill(1, [&](size_t) { return std::move(job); });
  try {
    Result result = answer.Take(kWaitTick, [&] { wait.Tick(); });
    wait.Answered();
    return result;
  } catch (const WaitEnded&) {
    pool.Abandon();
    return std::nullopt;
  }
}
