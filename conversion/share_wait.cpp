// The wait for the workers, with the notice, Esc and the deadline.
#include "conversion/share_wait.h"

#include "base/short_text.h"
#include "base/texts.h"
#include "conversion/run_report.h"

ShareWait::ShareWait(ConversionRun& run) : run_(run), since_(Clock::now()) {}

void ShareWait::Answered() {
  since_ = Clock::now();
  if (!noticed_) return;
  noticed_ = false;
  if (run_.Input.Stalled) run_.Input.Stalled(0);
}

void ShareWait::Tick() {
  Report(run_, Progress::Waiting);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since_);
  const int seconds = static_cast<int>(waited.count() / 1000);
  const ConversionInput& input = run_.Input;
  if (input.ShareTimeout > 0 && seconds >= input.ShareTimeout) {
    run_.Stop = {RunStop::TimedOut, input.StartPath,
                 Text(Tx::NoAnswerFor, {IntToShort(seconds)})};
    throw WaitEnded{};
  }
  if (waited.count() < input.StallNoticeMs || !input.Stalled) return;
  noticed_ = true;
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
  std::optional<Answer> answer = AskWorker<Answer>(run, [path, check]() mutable {
    const bool yes = check(path);
    return Answer{yes, std::move(path)};
  });
  if (!answer) return std::nullopt;
  path = std::move(answer->path);
  return answer->yes;
}
