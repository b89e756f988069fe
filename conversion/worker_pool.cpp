// The worker pool and how many workers a run gets.
#include "conversion/worker_pool.h"

#include <charconv>

#include "conversion/conversion_steps.h"
#include "platform/platform.h"

WorkerPool::WorkerPool(int threads) {
  threads_.reserve(static_cast<size_t>(threads));
  for (int i = 0; i < threads; ++i) threads_.push_back(plat::StartWorker([this] { Run(); }));
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::Post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> guard(lock_);
      wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

namespace {
// A network file system answers each call after a round trip: many calls in flight hide
// it. A local disk gains little beyond the cores.
constexpr int kNetworkWorkers = 32;
constexpr int kLocalWorkers = 4;
constexpr int kMaxWorkers = 64;
}  // namespace

int ChooseWorkerCount(std::string_view setting, bool network) {
  while (!setting.empty() && setting.front() == ' ') setting.remove_prefix(1);
  while (!setting.empty() && setting.back() == ' ') setting.remove_suffix(1);
  int value = 0;
  auto [end, error] = std::from_chars(setting.data(), setting.data() + setting.size(), value);
  if (error == std::errc() && end == setting.data() + setting.size() && value >= 1)
    return value > kMaxWorkers ? kMaxWorkers : value;
  return network ? kNetworkWorkers : kLocalWorkers;
}

int WorkerCountFor(const std::string& startPath) {
  return ChooseWorkerCount(plat::EnvironmentValue("VORLASQL_THREADS"),
                           plat::IsNetworkFolder(startPath));
}

int RunWorkers(const ConversionInput& input) {
  if (input.Workers > 0) return input.Workers > kMaxWorkers ? kMaxWorkers : input.Workers;
  return WorkerCountFor(input.StartPath);
}
