// share_floor - the parallel floor under a conversion: worker threads list folders and
// read every file, folders being taken from one shared queue, so listings run in
// parallel too, not only the reads; as plain as C does it (names from readdir, each
// file opened relative to its folder and read whole):
//   vorla_share_floor <tree> <threads>
// Symbolic links are not followed (as find does it). Prints wall seconds, files read,
// bytes read, folders listed and processor seconds.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class Walk {
 public:
  explicit Walk(std::string root) { folders_.push_back(std::move(root)); }

  void Work() {
    std::vector<char> buffer(64 * 1024);
    size_t files = 0, bytes = 0, folders = 0;
    std::string folder;
    while (Take(folder)) {
      ++folders;
      std::vector<std::string> found;
      if (DIR* dir = opendir(folder.c_str())) {
        const int fd = dirfd(dir);
        while (dirent* e = readdir(dir)) {
          unsigned char type = e->d_type;
          struct stat st;
          if (type == DT_UNKNOWN && fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
          if (type == DT_DIR) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
              found.push_back(folder + '/' + e->d_name);
          } else if (type == DT_REG) {
            const int file = openat(fd, e->d_name, O_RDONLY | O_CLOEXEC);
            if (file < 0) continue;
            ssize_t n;
            while ((n = read(file, buffer.data(), buffer.size())) > 0) bytes += static_cast<size_t>(n);
            close(file);
            ++files;
          }
        }
        closedir(dir);
      }
      Done(std::move(found));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    files_ += files;
    bytes_ += bytes;
    folders_listed_ += folders;
  }

  void Print(double seconds) const {
    std::printf("%.3f %zu %zu %zu %.3f\n", seconds, files_, bytes_, folders_listed_,
                static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
  }

 private:
  // False once no folder is left and none is being listed (no more can appear).
  bool Take(std::string& folder) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !folders_.empty() || busy_ == 0; });
    if (folders_.empty()) return false;
    folder = std::move(folders_.front());
    folders_.pop_front();
    ++busy_;
    return true;
  }

  void Done(std::vector<std::string> found) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& f : found) folders_.push_back(std::move(f));
      --busy_;
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> folders_;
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
