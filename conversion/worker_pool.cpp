// The worker pool and how many workers a run gets.
#include "conversion/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <system_error>

#include "conversion/conversion_steps.h"
#include "conversion/share_wait.h"
#include "platform/platform.h"

namespace {
// Set once and never cleared, so AnyAbandoned still answers true after the abandoned pool itself
// is destroyed.
std::atomic<bool> gAnyAbandoned{false};
}  // namespace

WorkerPool::WorkerPool(int threads) {
  threads_.reserve(static_cast<size_t>(threads));
  try {
    for (int i = 0; i < threads; ++i)
      threads_.push_back(plat::StartWorker([shared = shared_] { Run(shared); }));
  } catch (const std::system_error& e) {
    // The system has no thread to give (a limit on processes): the run stops as after an
    // input/output error, once the workers started are gone.
    StopAndJoin();
    throw IoError("Thread", e.what());
  }
}

WorkerPool::~WorkerPool() { StopAndJoin(); }

void WorkerPool::StopAndJoin() {
  {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->stopping = true;
    shared_->jobs.clear();
  }
  shared_->wake.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

void WorkerPool::Post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->jobs.push_back(std::move(job));
  }
  shared_->wake.notify_one();
}

void WorkerPool::Abandon() {
  gAnyAbandoned = true;
  *stop_ = true;
  {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->stopping = true;
    shared_->jobs.clear();
  }
  shared_->wake.notify_all();
  for (std::thread& t : threads_) t.detach();
}

bool WorkerPool::AnyAbandoned() { return gAnyAbandoned; }

void WorkerPool::Run(const std::shared_ptr<Shared>& shared) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> guard(shared->lock);
      // The condition also covers a job posted before this worker began to wait, and wakeups
      // without cause.
      shared->wake.wait(guard, [&] { return shared->stopping || !shared->jobs.empty(); });
      if (shared->stopping) return;
      job = std::move(shared->jobs.front());
      shared->jobs.pop_front();
    }
    // Run outside the lock, so other workers can fetch jobs meanwhile. An exception leaving job()
    // would end the process; OrderedJobs posts packaged tasks, which keep it in the future.
    job();
  }
}

namespace {
// A network file system answers each call after a round trip: many calls in flight hide
// it. A local disk gains little beyond the cores.
constexpr int kNetworkWorkers = 32;
constexpr int kMaxWorkers = 64;
}  // namespace

namespace {
// A whole number of at least 1 between blanks; 0 for anything else.
int PositiveSetting(std::string_view setting) {
  while (!setting.empty() && setting.front() == ' ') setting.remove_prefix(1);
  while (!setting.empty() && setting.back() == ' ') setting.remove_suffix(1);
  int value = 0;
  // The whole text must be used up: "8x" stops early and gives 0, as do "+8", an empty text and a
  // number too large for int.
  auto [end, error] = std::from_chars(setting.data(), setting.data() + setting.size(), value);
  return error == std::errc() && end == setting.data() + setting.size() && value >= 1 ? value : 0;
}
}  // namespace

int ChooseWorkerCount(std::string_view setting, bool network, int cores) {
  if (int value = PositiveSetting(setting)) return value > kMaxWorkers ? kMaxWorkers : value;
  return network ? kNetworkWorkers : std::clamp(cores, kLocalWorkers, kMostLocalWorkers);
}

int ShareTimeoutSeconds(std::string_view setting) {
  constexpr int kDefaultShareTimeout = 120;
  // No upper bound here, and "0" does not mean zero seconds: it gives the default of 120.
  if (int value = PositiveSetting(setting)) return value;
  return kDefaultShareTimeout;
}

int RunWorkers(ConversionRun& run) {
  if (run.Workers > 0) return run.Workers;
  const ConversionInput& input = run.Input;
  const std::optional<plat::FileSystemInfo> fs =
      AskWorker<plat::FileSystemInfo>(run, [path = input.StartPath] {
        plat::FileSystemInfo info;
        plat::FolderFileSystem(path, info);
        return info;
      });
  if (!fs) return 0;
  run.FileSystem = fs->name;
  run.Network = fs->network;
  if (input.Workers > 0) return run.Workers = std::min(input.Workers, kMaxWorkers);
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return run.Workers =
             ChooseWorkerCount(plat::EnvironmentValue("VORLASQL_THREADS"), fs->network, cores);
}
