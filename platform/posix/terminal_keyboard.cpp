// terminal_keyboard.cpp - key events from standard input: a terminal in raw mode, or
// a pipe or file read the same way. End of input ends the reading, never a spin.
// Keys typed while the terminal is too small for the screen were typed blind: they
// wait until the screen is back.
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/byte_input_queue.h"
#include "platform/platform.h"
#include "platform/posix/terminal.h"

namespace plat {
namespace {

ByteInputQueue gInput;

// Enough for any typing; a paste beyond it waits in the terminal's own buffer.
constexpr size_t kMaxHeldEvents = 4096;

bool FromTerminal() {
  static const bool fromTerminal = isatty(STDIN_FILENO);
  return fromTerminal;
}

// A pipe or file is a script, not typing; a terminal that went away shows nothing.
bool Held() {
  return FromTerminal() && !gInput.Ended() && term::ScreenHidden() && term::WakeFd() >= 0;
}

int64_t NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

// Waits for bytes (or the end of an ESC's wait, or a resize) and parses them.
void ReadMore() {
  const int64_t now = NowMs();
  const int timeout = static_cast<int>(gInput.EscapeWaitLeft(now));  // -1: no ESC waits
  if (timeout == 0) {
    gInput.SettleWaiting(now);
    return;
  }
  // While keys are held and plenty are queued, only a resize can change anything.
  const bool full = Held() && gInput.Size() >= kMaxHeldEvents;
  struct pollfd fds[2] = {{full ? -1 : STDIN_FILENO, POLLIN, 0}, {term::WakeFd(), POLLIN, 0}};
  const int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
  if (n < 0) {
    if (errno != EINTR && errno != EAGAIN) gInput.End();
    return;
  }
  if (n > 0 && fds[1].fd >= 0 && fds[1].revents) term::HandleWake();
  if (fds[0].revents & POLLNVAL) {
    gInput.End();
  } else if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[4096];
    const ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
    if (got > 0) {
      gInput.Feed(std::string_view(buf, static_cast<size_t>(got)), NowMs());
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      gInput.End();  // end of file, or the terminal hung up (EIO)
    }
  }
}

}  // namespace

bool ReadInputEvent(InputEvent& ev) {
  term::TakeOverTerminal();
  while (gInput.Empty() || Held()) {
    if (gInput.Ended() && gInput.Empty()) return false;
    ReadMore();
  }
  return gInput.Take(ev);
}

void FlushInput() {
  // Only a terminal has keys typed ahead; a pipe or file is a script whose every key
  // counts, so its bytes are kept.
  if (!FromTerminal()) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
  gInput.Clear();
}

void SetProcessedInput(bool on) { term::SetProcessed(on); }

bool PeekInputEvent(size_t index, InputEvent& ev) {
  if (!Held() && !gInput.Ended()) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (gInput.Waiting() || (poll(&p, 1, 0) > 0 && p.revents != 0)) ReadMore();
  }
  return !Held() && gInput.Peek(index, ev);
}

void DropInputEvents(size_t from) { gInput.DropFrom(from); }

namespace term {
bool InputWaiting() {
  if (Held()) return false;  // the screen is not shown; keys wait for it
  if (!gInput.Empty()) return true;
  if (gInput.Ended()) return false;
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}
}  // namespace term

}  // namespace plat
