/*
 * Stands in for the console with a script of input events and a record of what was asked of it.
 * The Push functions append to one queue, which ReadInputEvent empties from the front and
 * PeekInputEvent looks into; an empty queue reads as end of input. Forced presents and reads also
 * leave a letter in a shared call log, so a test can check that the screen was shown before a key
 * was awaited. All of this is global and unlocked, and stays until Reset.
 */
#include "platform/memory/memory_console.h"

namespace plat {
namespace mem {
namespace {
std::deque<ScriptedEvent> gScript;
bool gAhead = false;
int gForced = 0;
std::string gCalls;
ScreenImage gForcedImage;
std::string gTitle;
bool gProcessed = true;
bool gOutputTerminal = true;
}  // namespace

std::deque<ScriptedEvent>& Script() { return gScript; }
void TypeAhead(bool on) { gAhead = on; }
// The typed-ahead mark is fixed at the push; switching TypeAhead later leaves queued events as
// they are.
void Push(const InputEvent& ev) { gScript.push_back(ScriptedEvent{ev, gAhead}); }

void PushKey(uint16_t vk, char16_t ch, uint32_t state, uint16_t scan, uint16_t repeat) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Key;
  ev.key.keyDown = true;
  ev.key.virtualKey = vk;
  ev.key.character = ch;
  ev.key.controlKeyState = state;
  ev.key.scanCode = scan;
  ev.key.repeatCount = repeat;
  Push(ev);
}

void PushKeyUp(uint16_t vk, uint32_t state) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Key;
  ev.key.keyDown = false;
  ev.key.virtualKey = vk;
  ev.key.controlKeyState = state;
  Push(ev);
}

void PushMouse() {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Mouse;
  Push(ev);
}

// A default InputEvent has kind Other.
void PushOther() { Push(InputEvent{}); }

void PushText(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 'a' && c <= 'z') {
      // The key code is the upper-case letter while the character stays as typed: 'a' (97) goes
      // out with key 65.
      PushKey(static_cast<uint16_t>(c - 32), c, 0, 0);
    } else if (c >= 'A' && c <= 'Z') {
      PushKey(c, c, ShiftPressed, 0);
    } else if (c >= '0' && c <= '9') {
      PushKey(c, c, 0, 0);
    } else if (c == ' ') {
      PushKey(VkSpace, c, 0, 57);
    } else if (c == '\r') {
      PushKey(VkReturn, c, 0, 28);
    } else {
      PushKey(VkOem7, c, 0, 0);  // a layout-dependent key carrying its character
    }
  }
}

int ForcedPresents() { return gForced; }
const std::string& CallOrder() { return gCalls; }
const ScreenImage& LastForcedImage() { return gForcedImage; }
const std::string& LastTitle() { return gTitle; }
bool ProcessedInput() { return gProcessed; }
void SetStandardOutputTerminal(bool terminal) { gOutputTerminal = terminal; }

void Reset() {
  gScript.clear();
  gAhead = false;
  gForced = 0;
  gCalls.clear();
  gForcedImage = ScreenImage{};
  gTitle.clear();
  gProcessed = true;
  gOutputTerminal = true;
}

}  // namespace mem

bool ConsoleStart() { return false; }
bool StandardOutputIsTerminal() { return mem::gOutputTerminal; }
void ConsolePresent(const ScreenImage& image, bool force) {
  // Unforced presents leave no trace, so the count, the log and the image speak of forced ones
  // alone.
  if (!force) return;
  ++mem::gForced;
  mem::gCalls += 'P';
  mem::gForcedImage = image;
}
void ConsoleSetTitle(std::string_view title) { mem::gTitle = title; }
void ConsoleRestore() {}

bool ReadInputEvent(InputEvent& ev) {
  // Logged before the empty check, so the read that meets the end of input shows up as 'R' too.
  mem::gCalls += 'R';
  if (mem::gScript.empty()) return false;
  ev = mem::gScript.front().event;
  mem::gScript.pop_front();
  return true;
}

// Stops at the first event not marked as typed ahead; marked ones behind it stay. Ahead, ahead,
// waited, ahead leaves the last two.
void FlushInput() {
  while (!mem::gScript.empty() && mem::gScript.front().typedAhead) mem::gScript.pop_front();
}
void SetProcessedInput(bool on) { mem::gProcessed = on; }

// Peeking is not logged and takes nothing, so the call order shows real reads only.
bool PeekInputEvent(size_t index, InputEvent& ev) {
  if (index >= mem::gScript.size()) return false;
  ev = mem::gScript[index].event;
  return true;
}

void DropInputEvents(size_t from) {
  while (mem::gScript.size() > from) mem::gScript.pop_back();
}

}  // namespace plat
