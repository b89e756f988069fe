/*
 * Targets fill one process-wide queue, and ReadInputEvent empties it from the front, returning
 * false once nothing is left. Queue and hook outlive a single run, so a target calls Clear before
 * queuing its events.
 */
#include "fuzz/fuzz_console.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzcon {
namespace {
std::deque<plat::InputEvent> gEvents;
}  // namespace

std::function<void()> BeforeEvent;
std::deque<plat::InputEvent>& Events() { return gEvents; }
void Clear() {
  gEvents.clear();
  // The hook must go too: the one RunEdits installs holds a reference to that call's field.
  BeforeEvent = nullptr;
}

plat::InputEvent KeyDown(uint16_t vk, char16_t ch, uint32_t state, uint16_t scan,
                         uint16_t repeat) {
  plat::InputEvent ev;
  ev.kind = plat::InputEvent::Kind::Key;
  ev.key.keyDown = true;
  ev.key.virtualKey = vk;
  ev.key.character = ch;
  ev.key.controlKeyState = state;
  ev.key.scanCode = scan;
  ev.key.repeatCount = repeat;
  return ev;
}

}  // namespace fuzzcon

void FuzzFail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

namespace plat {

bool ConsoleStart() { return false; }
void ConsolePresent(const ScreenImage&, bool) {}
void ConsoleSetTitle(std::string_view) {}
void ConsoleRestore() {}

bool ReadInputEvent(InputEvent& ev) {
  if (fuzzcon::gEvents.empty()) return false;
  // Runs while the event is still queued, so the hook sees the state left by the previous event.
  if (fuzzcon::BeforeEvent) fuzzcon::BeforeEvent();
  ev = fuzzcon::gEvents.front();
  fuzzcon::gEvents.pop_front();
  return true;
}

// Everything in the queue counts as typed after the wait began: nothing is dropped.
void FlushInput() {}
void SetProcessedInput(bool) {}

}  // namespace plat
