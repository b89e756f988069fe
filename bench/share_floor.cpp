// share_floor - the parallel floor for a tree on a network share: worker threads list
// folders and read every file, folders being taken from one shared queue, so listings
// run in parallel too, not only the reads:
//   vorla_share_floor <tree> <threads>
// Symbolic links are not followed (as find does it). Prints wall seconds, files read,
// bytes read and folders listed.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Walk {
 public:
  explicit Walk(fs::path root) { folders_.push_back(std::move(root)); }

  void Work() {
    std::vector<char> buffer(64 * 1024);
    size_t files = 0, bytes = 0, folders = 0;
    fs::path folder;
    while (Take(folder)) {
      ++folders;
      std::vector<fs::path> found;
      std::error_code error;
      for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        fs::file_type type = it->symlink_status(typeError).type();
        if (type == fs::file_type::directory) {
          found.push_back(it->path());
        } else if (type == fs::file_type::regular) {
          std::ifstream in(it->path(), std::ios::binary);
          while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            bytes += static_cast<size_t>(in.gcount());
          ++files;
        }
      }
      Done(std::move(found));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    files_ += files;
    bytes_ += bytes;
    folders_listed_ += folders;
  }

  void Print(double seconds) const {
    std::printf("%.3f %zu %zu %zu\n", seconds, files_, bytes_, folders_listed_);
  }

 private:
  // False once no folder is left and none is being listed (no more can appear).
  bool Take(fs::path& folder) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !folders_.empty() || busy_ == 0; });
    if (folders_.empty()) return false;
    folder = std::move(folders_.front());
    folders_.pop_front();
    ++busy_;
    return true;
  }

  void Done(std::vector<fs::path> found) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& f : found) folders_.push_back(std::move(f));
      --busy_;
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<fs::path> folders_;
  int busy_ = 0;
  size_t files_ = 0, bytes_ = 0, folders_listed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: %s <tree> <threads>\n", argv[0]);
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  Walk walk(argv[1]);
  std::vector<std::thread> workers;
  for (int i = 0; i < std::atoi(argv[2]); ++i) workers.emplace_back([&walk] { walk.Work(); });
  for (auto& w : workers) w.join();
  walk.Print(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}
