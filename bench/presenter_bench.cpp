// presenter_bench - what the terminal presenter costs a busy screen: 100 000 counter
// updates (WriteNumberAt) with nothing presented, then with the POSIX presenter writing
// to a real pseudo-terminal that a second thread drains as fast as it can. Prints both
// and the ratio; the presenter should stay within 1.5 times the bare model.
//
// The pseudo-terminal is the bench's own harness, so it talks to the system directly.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "console/console.h"

namespace {

constexpr int kUpdates = 100'000;

// The updates a folder scan makes: four live counters, one after another.
double RunUpdatesOnce() {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= kUpdates; ++i) WriteNumberAt(i, 40, 11 + i % 4, NormalColor, 10);
  PresentNow();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of a few rounds: the machine is shared, the slow rounds measure the neighbours.
double RunUpdates() {
  double best = RunUpdatesOnce();
  for (int round = 1; round < 7; ++round) best = std::min(best, RunUpdatesOnce());
  return best;
}

}  // namespace

int main() {
  ConsoleInit();  // standard output is not yet the pseudo-terminal: nothing is presented
  ClrScr();
  const double bare = RunUpdates();

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("pseudo-terminal");
    return 1;
  }
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  struct winsize ws = {25, 80, 0, 0};
  ioctl(slave, TIOCSWINSZ, &ws);

  std::atomic<long long> drained{0};
  std::thread reader([&] {
    char buf[65536];
    for (;;) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;  // EIO once the last slave descriptor is closed
      drained += n;
    }
  });

  const int savedOut = dup(STDOUT_FILENO);
  dup2(slave, STDOUT_FILENO);
  if (!plat::ConsoleStart()) {
    dup2(savedOut, STDOUT_FILENO);
    std::fprintf(stderr, "the presenter did not take the pseudo-terminal\n");
    return 1;
  }
  ClrScr();
  PresentNow();
  const double shown = RunUpdates();
  plat::ConsoleRestore();
  dup2(savedOut, STDOUT_FILENO);
  close(savedOut);
  close(slave);
  reader.join();
  close(master);

  std::printf("%d WriteNumberAt updates (best of 7 rounds)\n", kUpdates);
  std::printf("  no presenter:              %8.1f ms (%.2f us per update)\n", bare * 1e3,
              bare * 1e6 / kUpdates);
  std::printf("  presenter to a pseudo-tty: %8.1f ms (%.2f us per update), %lld bytes sent\n",
              shown * 1e3, shown * 1e6 / kUpdates, drained.load());
  std::printf("  ratio: %.2f (goal: at most 1.5)\n", shown / bare);
  return 0;
}
