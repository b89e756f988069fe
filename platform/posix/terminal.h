// terminal.h - the parts of the POSIX terminal console that meet each other:
// terminal_tty.cpp owns the terminal modes, the signals and the wake-up pipe,
// terminal_screen.cpp presents the cell model, terminal_keyboard.cpp reads keys.
#pragma once

namespace plat::term {

// The handlers of the ending signals, also for a run without a terminal (cron): they give
// the terminal (where taken) and the one-copy lock back before the process dies.
void InstallSignalHandlers();
// Raw mode on the terminal of standard input (or output when only that is one), with
// the restore handlers installed; idempotent. Processed input keeps ISIG on.
void TakeOverTerminal();
// Enters the presenter's screen (alternate screen, no autowrap) and remembers that the
// restore must leave it; returns false when standard output is no terminal.
bool EnterScreen();
// Gives everything back: leaves the screen, restores the terminal modes.
void RestoreTerminal();
void SetProcessed(bool on);

// Read end of the pipe the signal handlers write to, to wake a waiting reader.
int WakeFd();
// Drains the wake-up pipe and repaints when the terminal was resized or continued.
void HandleWake();
// True once after a resize or continue, for the presenter to repaint in full.
bool TakeRepaintRequest();

// Presenter: draw everything again from the last image (after resize or continue).
void Repaint();
// Presenter: the terminal is too small and shows the notice in place of the screen.
bool ScreenHidden();
// Keyboard: input is already waiting (events parsed or bytes readable).
bool InputWaiting();

}  // namespace plat::term
