// ending_signal.h - the protocol's last line when a signal ends the process, written
// by the signal handler itself: the program's own writers may be waiting on a share.
#pragma once

#include <cstddef>
#include <string_view>

namespace plat::posix {

// The descriptor that gets "<start><signal name>\r\n"; -1: none. Not for the handler.
void SetEndingNote(int fd, std::string_view start);
// A descriptor about to close gets no line.
void ForgetEndingNote(int fd);
// Writes the line for sig, once; async-signal-safe.
void WriteEndingNote(int sig);
// Writes all of text, again after an interrupted write; async-signal-safe, for what
// the signal handlers write (this line, the terminal's restore).
void WriteAllSignalSafe(int fd, const char* text, size_t length);

}  // namespace plat::posix
