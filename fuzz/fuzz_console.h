// fuzz_console.h - the console half of the platform for the fuzz targets: nothing is
// shown, input events come from a queue the target fills, and a check runs each time
// the program waits for the next event (the moment its cursor must be in place).
#pragma once

#include <deque>
#include <functional>

#include "platform/platform.h"

namespace fuzzcon {

std::deque<plat::InputEvent>& Events();
// Runs before every event is handed out (not at end of input).
extern std::function<void()> BeforeEvent;
void Clear();

plat::InputEvent KeyDown(uint16_t virtualKey, char16_t character, uint32_t state,
                         uint16_t scanCode = 0, uint16_t repeatCount = 1);

}  // namespace fuzzcon

// Reports a broken invariant with its input and stops the run, so libFuzzer keeps the
// input as a crash.
[[noreturn]] void FuzzFail(const char* what);
#define FUZZ_CHECK(cond)                          \
  do {                                            \
    if (!(cond)) FuzzFail(#cond " at " __FILE__); \
  } while (0)
