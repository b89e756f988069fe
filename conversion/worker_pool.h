// worker_pool.h - the conversion's worker threads: jobs run in any order on the pool,
// their results are taken on the calling thread in the order the jobs were given, with
// a fixed number of jobs in flight however long the list.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  // Drops the jobs not yet started and waits for the running ones, unless abandoned.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Threads() const { return static_cast<int>(threads_.size()); }
  // The run's stop token: set when the run gives up on its workers (Abandon); a job of
  // many items asks it between them.
  std::shared_ptr<const std::atomic<bool>> StopToken() const { return stop_; }
  void Post(std::function<void()> job);
  // The run gives up on its workers (a share that does not answer holds them in the
  // kernel): they are not waited for and end on their own once free; the jobs must own
  // what they use.
  void Abandon();
  // Whether any pool of the process was abandoned: the process must then end without
  // waiting for its threads.
  static bool AnyAbandoned();

 private:
  struct Shared {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
  };
  static void Run(const std::shared_ptr<Shared>& shared);
  void StopAndJoin();
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::vector<std::thread> threads_;
};

// Results of jobs 0, 1, 2 ... taken in that order; job i may start once i is below
// Limit(). A job's exception comes out of Take for that job.
template <class Result>
class OrderedJobs {
 public:
  OrderedJobs(WorkerPool& pool, size_t window) : pool_(pool), window_(window) {}
  // Starts the jobs up to index available (exclusive) that fit into the window; make(i)
  // gives job i.
  template <class Make>
  void Fill(size_t available, Make&& make) {
    while (next_ < available && pending_.size() < window_) {
      auto task = std::make_shared<std::packaged_task<Result()>>(make(next_));
      pending_.push_back(task->get_future());
      pool_.Post([task] { (*task)(); });
      ++next_;
    }
  }
  // The oldest job's result; waiting calls tick about every interval meanwhile.
  template <class Tick>
  Result Take(std::chrono::milliseconds interval, Tick&& tick) {
    std::future<Result>& f = pending_.front();
    while (f.wait_for(interval) != std::future_status::ready) tick();
    Result r = [&] {
      struct Pop {
        std::deque<std::future<Result>>& q;
        ~Pop() { q.pop_front(); }
      } pop{pending_};
      return f.get();
    }();
    return r;
  }
  bool Empty() const { return pending_.empty(); }
  bool HasRoom() const { return pending_.size() < window_; }
  size_t Given() const { return next_; }

 private:
  WorkerPool& pool_;
  size_t window_;
  size_t next_ = 0;
  std::deque<std::future<Result>> pending_;
};

// Items 0, 1, 2 ... handed to the pool in batches of consecutive items, so a worker
// wakes once for many small items; their results are taken one by one in item order, as
// OrderedJobs takes jobs'. An item that throws, or whose result Ends, ends its batch:
// nothing behind a failure is run for nothing. Take gives the exception at its turn.
template <class Result>
class BatchedJobs {
 public:
  // window: items in flight, in about two batches per worker so every worker stays busy.
  BatchedJobs(WorkerPool& pool, size_t window)
      : jobs_(pool, 2 * static_cast<size_t>(pool.Threads()) + 2),
        stop_(pool.StopToken()),
        batch_(std::max<size_t>(1, window / (2 * static_cast<size_t>(pool.Threads()) + 2))),
        threads_(static_cast<size_t>(pool.Threads())) {}
  // Starts batches of the items up to index available (exclusive); make(i) gives item i
  // (a callable returning Result); ends(result) says whether its batch ends there.
  template <class Make, class Ends>
  void Fill(size_t available, Make&& make, Ends ends) {
    while (next_ < available && jobs_.HasRoom()) {
      // Few items known (the top of a tree): one each, so the workers share them.
      const size_t count = std::min(batch_, std::max<size_t>(1, (available - next_) / threads_));
      std::vector<decltype(make(next_))> items;
      items.reserve(count);
      for (size_t i = 0; i < count; ++i) items.push_back(make(next_ + i));
      next_ += count;
      jobs_.Fill(jobs_.Given() + 1, [&](size_t) {
        return [items = std::move(items), ends, stop = stop_]() mutable {
          Batch batch;
          batch.results.reserve(items.size());
          try {
            for (auto& item : items) {
              if (stop->load(std::memory_order_relaxed)) break;  // nobody takes the rest
              batch.results.push_back(item());
              if (ends(batch.results.back())) break;
            }
          } catch (...) {
            batch.failure = std::current_exception();
          }
          return batch;
        };
      });
    }
  }
  template <class Tick>
  Result Take(std::chrono::milliseconds interval, Tick&& tick) {
    if (taken_ == current_.results.size()) {
      if (current_.failure) std::rethrow_exception(current_.failure);
      current_ = jobs_.Take(interval, tick);
      taken_ = 0;
      if (current_.results.empty() && current_.failure) std::rethrow_exception(current_.failure);
    }
    return std::move(current_.results[taken_++]);
  }

 private:
  struct Batch {
    std::vector<Result> results;
    std::exception_ptr failure;  // thrown by the item after the last result
  };
  OrderedJobs<Batch> jobs_;
  std::shared_ptr<const std::atomic<bool>> stop_;
  size_t batch_;
  size_t threads_;
  size_t next_ = 0;
  Batch current_;
  size_t taken_ = 0;
};

struct ConversionRun;
// How often the main thread, waiting on a worker, lets the observer redraw.
inline constexpr std::chrono::milliseconds kWaitTick{50};
// Jobs in flight for a pool: enough to keep every worker busy, few enough to bound memory.
inline size_t JobWindow(int workers) { return static_cast<size_t>(workers) * 4 + 16; }
// Items in flight when they go in batches: a few hundred small items cost little memory.
inline size_t BatchWindow(int workers) { return std::max<size_t>(JobWindow(workers), 256); }
// The run's plan, made once and kept in the run: the start folder's file system, asked
// on a worker (a share that does not answer holds that one, not the caller), and the
// worker count: its input's when set, else VORLASQL_THREADS when that is a number in
// range, else by the cores and the file system. 0 when the wait for the answer ended:
// run.Stop says why.
int RunWorkers(ConversionRun& run);

// The workers a local disk gets: one per core, at least a few (a cold disk gains from
// reads in flight), at most six: beyond that the full read of 100 000 movies took longer
// again on a machine of 15 cores (6: 0.53 s, 8: 0.61 s, 16: 0.86 s), its workers waiting
// on each other. A share gets more: many calls in flight hide each one's round trip.
inline constexpr int kLocalWorkers = 4;
inline constexpr int kMostLocalWorkers = 6;
// The worker count for a setting, a start folder's kind and the machine's cores:
// VORLASQL_THREADS when it is a number in range, else by the file system. 1 is the plain
// sequential run.
int ChooseWorkerCount(std::string_view setting, bool network, int cores = kLocalWorkers);
