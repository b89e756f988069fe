// The console presenter on the Win32 console API.
#include "platform/platform.h"

#include <windows.h>

namespace plat {

bool ConsoleStart() { return false; }
void ConsolePresent(const ScreenImage&, bool) {}
void ConsoleSetTitle(std::string_view) {}
void ConsoleRestore() {}

bool ReadInputEvent(InputEvent&) { return false; }
void FlushInput() {}
void SetProcessedInput(bool) {}

}  // namespace plat
