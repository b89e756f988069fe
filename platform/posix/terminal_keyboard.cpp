// terminal_keyboard.cpp - key events from standard input: a terminal in raw mode, or
// a pipe or file read the same way. End of input ends the reading, never a spin.
// Keys typed while the terminal is too small for the screen were typed blind: they
// wait until the screen is back.
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/terminal.h"
#include "platform/terminal_input.h"

namespace plat {
namespace {

TerminalInputParser gParser;
std::deque<InputEvent> gQueue;
std::vector<InputEvent> gParsed;
bool gEnded = false;
int64_t gLastByteMs = 0;

// Enough for any typing; a paste beyond it waits in the terminal's own buffer.
constexpr size_t kMaxHeldEvents = 4096;

bool FromTerminal() {
  static const bool fromTerminal = isatty(STDIN_FILENO);
  return fromTerminal;
}

// A pipe or file is a script, not typing; a terminal that went away shows nothing.
bool Held() { return FromTerminal() && !gEnded && term::ScreenHidden() && term::WakeFd() >= 0; }

int64_t NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

void TakeParsed() {
  gQueue.insert(gQueue.end(), gParsed.begin(), gParsed.end());
  gParsed.clear();
}

void EndOfInput() {
  gParser.Idle(TerminalInputParser::kEscapeWaitMs, gParsed);  // a final lone ESC counts
  TakeParsed();
  gEnded = true;
}

// Waits for bytes (or the end of an ESC's wait, or a resize) and parses them.
void ReadMore() {
  int timeout = -1;
  if (gParser.Waiting()) {
    const int64_t elapsed = NowMs() - gLastByteMs;
    if (elapsed >= TerminalInputParser::kEscapeWaitMs) {
      gParser.Idle(static_cast<int>(elapsed), gParsed);
      TakeParsed();
      return;
    }
    timeout = static_cast<int>(TerminalInputParser::kEscapeWaitMs - elapsed);
  }
  // While keys are held and plenty are queued, only a resize can change anything.
  const bool full = Held() && gQueue.size() >= kMaxHeldEvents;
  struct pollfd fds[2] = {{full ? -1 : STDIN_FILENO, POLLIN, 0}, {term::WakeFd(), POLLIN, 0}};
  const int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
  if (n < 0) {
    if (errno != EINTR && errno != EAGAIN) EndOfInput();
    return;
  }
  if (n > 0 && fds[1].fd >= 0 && fds[1].revents) term::HandleWake();
  if (fds[0].revents & POLLNVAL) {
    EndOfInput();
  } else if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[4096];
    const ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
    if (got > 0) {
      gLastByteMs = NowMs();
      gParser.Feed(std::string_view(buf, static_cast<size_t>(got)), gParsed);
      TakeParsed();
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      EndOfInput();  // end of file, or the terminal hung up (EIO)
    }
  }
}

}  // namespace

bool ReadInputEvent(InputEvent& ev) {
  term::TakeOverTerminal();
  while (gQueue.empty() || Held()) {
    if (gEnded && gQueue.empty()) return false;
    ReadMore();
  }
  ev = gQueue.front();
  gQueue.pop_front();
  return true;
}

void FlushInput() {
  // Only a terminal has keys typed ahead; a pipe or file is a script whose every key
  // counts, so its bytes are kept.
  if (!FromTerminal()) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
  gQueue.clear();
  gParser.Reset();
}

void SetProcessedInput(bool on) { term::SetProcessed(on); }

bool PeekInputEvent(size_t index, InputEvent& ev) {
  if (!Held() && !gEnded) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (gParser.Waiting() || (poll(&p, 1, 0) > 0 && p.revents != 0)) ReadMore();
  }
  if (Held() || index >= gQueue.size()) return false;
  ev = gQueue[index];
  return true;
}

void DropInputEvents(size_t from) {
  if (from < gQueue.size()) gQueue.erase(gQueue.begin() + static_cast<std::ptrdiff_t>(from), gQueue.end());
}

namespace term {
bool InputWaiting() {
  if (Held()) return false;  // the screen is not shown; keys wait for it
  if (!gQueue.empty()) return true;
  if (gEnded) return false;
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}
}  // namespace term

}  // namespace plat
