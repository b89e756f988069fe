// The line a signal that ends the process leaves in the protocol.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/posix/ending_signal.h"

namespace plat::posix {

namespace {
// The descriptor goes to -1 while the text changes, so a handler never reads half of it.
std::atomic<int> gNoteFd{-1};
char gNoteStart[256];
size_t gNoteStartLength = 0;
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

void WriteAllSignalSafe(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

void SetEndingNote(int fd, std::string_view start) {
  gNoteFd = -1;
  gNoteStartLength = std::min(start.size(), sizeof gNoteStart);
  std::memcpy(gNoteStart, start.data(), gNoteStartLength);
  gNoteFd = fd;
}

void ForgetEndingNote(int fd) { gNoteFd.compare_exchange_strong(fd, -1); }

void WriteEndingNote(int sig) {
  const int fd = gNoteFd.exchange(-1);
  if (fd < 0) return;
  const char* name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "?";
  WriteAllSignalSafe(fd, gNoteStart, gNoteStartLength);
  WriteAllSignalSafe(fd, name, std::strlen(name));
  WriteAllSignalSafe(fd, "\r\n", 2);
}

}  // namespace plat::posix
