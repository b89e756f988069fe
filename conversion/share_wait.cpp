// The wait for the workers, with the notice, Esc and the deadline.
#include "conversion/share_wait.h"

#include "base/short_text.h"
#include "base/texts.h"
#include "conversion/run_report.h"

// Keeps the main thread responsive while a worker is blocked. Tick measures the silence since the
// last answer; at the deadline, or when the user stops, the reason goes into run_.Stop before
// WaitEnded is thrown. Answered restarts that clock and takes the notice down. CheckOnWorker sends
// one path check through such a wait.
ShareWait::ShareWait(ConversionRun& run) : run_(run), since_(Clock::now()), asked_(since_) {}

void ShareWait::AskStop(Clock::time_point now) {
  if (!run_.Input.StopAsked || now - asked_ < kWaitTick) return;
  std::string reason;
  const bool stop = run_.Input.StopAsked(reason);
  asked_ = Clock::now();
  // A question's time is the user's, not the share's.
  since_ += asked_ - now;
  if (!stop) return;
  run_.Stop = {RunStop::Cancelled, run_.Input.StartPath, std::move(reason)};
  throw WaitEnded{};
}

void ShareWait::Answered() {
  since_ = Clock::now();
  AskStop(since_);
  if (!noticed_) return;
  noticed_ = false;
  if (run_.Input.Stalled) run_.Input.Stalled(0);
}

void ShareWait::Tick() {
  Report(run_, Progress::Waiting);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since_);
  const int seconds = static_cast<int>(waited.count() / 1000);
  const ConversionInput& input = run_.Input;
  // Zero or less means no deadline. Whole seconds count: with a limit of 120, 119999 ms is still
  // 119 and waits on.
  if (input.ShareTimeout > 0 && seconds >= input.ShareTimeout) {
    run_.Stop = {RunStop::TimedOut, input.StartPath,
                 Text(Tx::NoAnswerFor, {IntToShort(seconds)})};
    throw WaitEnded{};
  }
  if (waited.count() < input.StallNoticeMs || !input.Stalled) {
    AskStop(Clock::now());
    return;
  }
  noticed_ = true;
  // Stalled(0) takes the notice down, so a notice due after 700 ms reports 1, not 0.
  if (!input.Stalled(seconds > 0 ? seconds : 1)) {
    run_.Stop = {RunStop::Cancelled, input.StartPath,
                 Text(Tx::NoAnswerFor, {IntToShort(seconds)})};
    throw WaitEnded{};
  }
}

std::optional<bool> CheckOnWorker(ConversionRun& run, std::string& path,
                                  bool (*check)(std::string& path)) {
  struct Answer {
    bool yes = false;
    std::string path;
  };
  // The job owns a copy of path, since a worker given up may outlive the caller; path changes only
  // once an answer arrives.
  std::optional<Answer> answer = AskWorker<Answer>(run, [path, check]() mutable {
    const bool yes = check(path);
    return Answer{yes, std::move(path)};
  });
  if (!answer) return std::nullopt;
  path = std::move(answer->path);
  return answer->yes;
}
