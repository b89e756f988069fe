// system_streams.cpp - the command line and the standard streams on POSIX.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace plat {
namespace {

bool WriteAll(int fd, std::string_view text, std::string* reason) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop could spin; errno is read only when n is negative.
    if (n <= 0) {
      if (reason) *reason = n < 0 ? std::strerror(errno) : "nichts geschrieben";
      return false;
    }
    // After a short write, say 4096 of 10000 bytes, the next round sends the remaining 5904.
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  // Skips argv[0]; an argc of 0 gives an empty list.
  for (int i = 1; i < argc && argv[i]; ++i) args.emplace_back(argv[i]);
  return args;
}

bool WriteStandardOutput(std::string_view utf8, std::string* reason) {
  return WriteAll(STDOUT_FILENO, utf8, reason);
}

// Passes no reason string, so a failure shows only as false.
bool WriteStandardError(std::string_view utf8) { return WriteAll(STDERR_FILENO, utf8, nullptr); }

}  // namespace plat
