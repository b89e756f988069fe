// share_relay - a TCP relay on the loopback address that holds every byte back by a
// set delay in each direction, so a local file server looks like one across a network:
//   vorla_share_relay <listen port> <target port> <delay in microseconds>
// Each direction is a delay line: a reader takes bytes in as they come and stamps them
// with their release time, a writer passes them on once that time has come. New data
// keeps flowing in while earlier data waits, so the delay adds latency, not a stall.
// Prints "ready" once it listens; runs until killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
  Clock::time_point release;
  std::vector<char> bytes;  // empty: the sender closed its side
};

class DelayLine {
 public:
  void Push(Chunk chunk) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      chunks_.push_back(std::move(chunk));
    }
    ready_.notify_one();
  }
  Chunk Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return !chunks_.empty(); });
    Chunk chunk = std::move(chunks_.front());
    chunks_.pop_front();
    return chunk;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Chunk> chunks_;
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// One direction: from -> to, each chunk released `delay` after it was read.
void Carry(int from, int to, std::chrono::microseconds delay) {
  auto line = std::make_shared<DelayLine>();
  std::thread writer([line, to] {
    for (;;) {
      Chunk chunk = line->Pop();
      std::this_thread::sleep_until(chunk.release);
      if (chunk.bytes.empty() || !WriteAll(to, chunk.bytes.data(), chunk.bytes.size())) {
        shutdown(to, SHUT_WR);
        return;
      }
    }
  });
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t n = recv(from, buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    Chunk chunk{Clock::now() + delay, {}};
    if (n > 0) chunk.bytes.assign(buffer.data(), buffer.data() + n);
    line->Push(std::move(chunk));
    if (n <= 0) break;
  }
  writer.join();
}

int Listen(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
    std::perror("share_relay: listen");
    std::exit(1);
  }
  return fd;
}

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  std::perror("share_relay: connect");
  if (fd >= 0) close(fd);
  return -1;
}

// The delay line must not add Nagle's own waits on top of the set delay.
void NoDelay(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <listen port> <target port> <delay microseconds>\n", argv[0]);
    return 2;
  }
  int listenPort = std::atoi(argv[1]), targetPort = std::atoi(argv[2]);
  std::chrono::microseconds delay(std::atol(argv[3]));
  int server = Listen(listenPort);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    int client = accept(server, nullptr, nullptr);
    if (client < 0) {
      if (errno == EINTR) continue;
      std::perror("share_relay: accept");
      return 1;
    }
    int target = Connect(targetPort);
    if (target < 0) {
      close(client);
      continue;
    }
    NoDelay(client);
    NoDelay(target);
    std::thread([client, target, delay] {
      std::thread back(Carry, target, client, delay);
      Carry(client, target, delay);
      back.join();
      close(client);
      close(target);
    }).detach();
  }
}
