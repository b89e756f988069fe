// fault_files.cpp - the rules of the fault layer, asked by the backends' hook.
#include "platform/memory/fault_files.h"

#include <condition_variable>
#include <mutex>

namespace plat::fault {
namespace {

struct State {
  std::mutex lock;
  std::condition_variable wake;
  std::vector<Rule> rules;
  std::vector<int> seen;  // matching calls per rule so far
  bool released = false;
  int held = 0;
  int hits = 0;
};

State& S() {
  static State state;
  return state;
}

InjectedFault Ask(FileCall call, std::string_view path) {
  State& s = S();
  std::unique_lock<std::mutex> guard(s.lock);
  for (size_t i = 0; i < s.rules.size(); ++i) {
    const Rule& r = s.rules[i];
    if (r.call != call || !path.ends_with(r.path)) continue;
    if (s.seen[i]++ < r.skip) continue;
    ++s.hits;
    const InjectedFault fault{r.kind, r.after};
    if (r.hold && !s.released) {
      ++s.held;
      s.wake.wait(guard, [&] { return s.released; });
      --s.held;
      s.wake.notify_all();  // Install waits for the last one to leave
    }
    return fault;
  }
  return {};
}

}  // namespace

void Install(std::vector<Rule> rules) {
  Release();
  State& s = S();
  {
    std::unique_lock<std::mutex> guard(s.lock);
    // Held calls leave before the new rules count.
    s.wake.wait(guard, [&] { return s.held == 0; });
    s.rules = std::move(rules);
    s.seen.assign(s.rules.size(), 0);
    s.released = false;
    s.hits = 0;
  }
  SetFaultHook(s.rules.empty() ? nullptr : &Ask);
}

void Release() {
  State& s = S();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.released = true;
  }
  s.wake.notify_all();
}

int Held() {
  std::lock_guard<std::mutex> guard(S().lock);
  return S().held;
}

int Hits() {
  std::lock_guard<std::mutex> guard(S().lock);
  return S().hits;
}

}  // namespace plat::fault
