// terminal_tty.cpp - terminal modes and the signals around them. Whatever way the
// program ends, the terminal is given back as it was found.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/posix/ending_signal.h"
#include "platform/posix/instance_lock.h"
#include "platform/posix/terminal.h"

namespace plat::term {
namespace {

// Entering and leaving the presenter's screen: title pushed, alternate screen, no
// autowrap (the last cell must never scroll), cursor hidden until placed.
constexpr char kEnterScreen[] = "\x1b[22;0t\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l\x1b[23;0t";

int gTtyFd = -1;           // the terminal whose modes we changed
struct termios gSaved;     // its modes as found
volatile sig_atomic_t gRaw = 0;
volatile sig_atomic_t gScreen = 0;
volatile sig_atomic_t gProcessed = 1;
volatile sig_atomic_t gRepaint = 0;
bool gHandlersInstalled = false;
bool gTakenOver = false;   // raw mode was tried since the last restore
int gWake[2] = {-1, -1};

// Only async-signal-safe calls from here to the handlers.
void ApplyRaw() {
  if (gTtyFd < 0) return;
  struct termios raw = gSaved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                        ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN | ISIG);
  if (gProcessed) raw.c_lflag |= ISIG;
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(gTtyFd, TCSANOW, &raw);
  gRaw = 1;
}

void Restore() {
  if (gScreen) posix::WriteAllSignalSafe(STDOUT_FILENO, kLeaveScreen, sizeof kLeaveScreen - 1);
  if (gRaw) tcsetattr(gTtyFd, TCSANOW, &gSaved);
}

void Wake() {
  if (gWake[1] >= 0) {
    const int saved = errno;
    const char b = 1;
    (void)!write(gWake[1], &b, 1);  // a full pipe already holds a wake-up
    errno = saved;
  }
}

void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

// SIGINT, SIGTERM, SIGHUP: give the terminal and the one-copy lock back, then die by
// the same signal (a worker stuck on a share may hold the process a while longer).
void OnFatal(int sig) {
  Restore();
  posix::ReleaseInstanceLocks();
  posix::WriteEndingNote(sig);
  SetHandler(sig, SIG_DFL);
  raise(sig);
}

// Coming back after a stop (from SIGTSTP below or from SIGSTOP): take over again.
void OnContinue(int) {
  const bool screen = gScreen;
  if (gRaw) ApplyRaw();
  if (screen) posix::WriteAllSignalSafe(STDOUT_FILENO, kEnterScreen, sizeof kEnterScreen - 1);
  gRepaint = 1;
  Wake();
}

void OnStop(int) {
  const int saved = errno;
  const sig_atomic_t screen = gScreen, raw = gRaw;
  Restore();
  gScreen = 0;
  gRaw = 0;
  SetHandler(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  gScreen = screen;
  gRaw = raw;
  OnContinue(SIGCONT);
  SetHandler(SIGTSTP, OnStop);
  errno = saved;
}

void OnResize(int) {
  gRepaint = 1;
  Wake();
}

void AtExit() { RestoreTerminal(); }

void InstallHandlers() {
  if (gHandlersInstalled) return;
  gHandlersInstalled = true;
  if (pipe(gWake) == 0) {
    for (int fd : gWake) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  std::atexit(AtExit);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) SetHandler(sig, OnFatal);
  SetHandler(SIGTSTP, OnStop);
  SetHandler(SIGCONT, OnContinue);
  SetHandler(SIGWINCH, OnResize);
}

}  // namespace

void InstallSignalHandlers() { InstallHandlers(); }

void TakeOverTerminal() {
  if (gTakenOver) return;
  gTakenOver = true;
  InstallHandlers();
  if (gTtyFd < 0) {
    const int fd = isatty(STDIN_FILENO) ? STDIN_FILENO : isatty(STDOUT_FILENO) ? STDOUT_FILENO : -1;
    if (fd < 0 || tcgetattr(fd, &gSaved) != 0) return;
    gTtyFd = fd;
  }
  ApplyRaw();
}

bool EnterScreen() {
  if (!isatty(STDOUT_FILENO)) return false;
  TakeOverTerminal();
  if (!gScreen) {
    posix::WriteAllSignalSafe(STDOUT_FILENO, kEnterScreen, sizeof kEnterScreen - 1);
    gScreen = 1;
  }
  return true;
}

void RestoreTerminal() {
  Restore();
  gScreen = 0;
  gRaw = 0;
  gTakenOver = false;
}

void SetProcessed(bool on) {
  gProcessed = on ? 1 : 0;
  if (gRaw) ApplyRaw();
}

int WakeFd() { return gWake[0]; }

void HandleWake() {
  char buf[64];
  while (read(gWake[0], buf, sizeof buf) > 0) {
  }
  if (gRepaint) Repaint();
}

bool TakeRepaintRequest() {
  if (!gRepaint) return false;
  gRepaint = 0;
  return true;
}

}  // namespace plat::term
