// memory_console.h - the console half of the platform for tests: nothing is shown,
// key events come from a script. When the script is used up, input has ended.
#pragma once

#include <deque>
#include <string>

#include "platform/platform.h"

namespace plat::mem {

// The scripted input; tests push events, the decoder takes them in order. Each event
// counts as typed after the program began to wait for it, so FlushInput keeps it;
// events pushed while TypeAhead(true) count as typed ahead, and FlushInput drops
// those at the front of the script.
struct ScriptedEvent {
  InputEvent event;
  bool typedAhead = false;
};
std::deque<ScriptedEvent>& Script();
void TypeAhead(bool on);
void Push(const InputEvent& ev);
// A key-down event.
void PushKey(uint16_t virtualKey, char16_t character = 0, uint32_t controlKeyState = 0,
             uint16_t scanCode = 0, uint16_t repeatCount = 1);
void PushKeyUp(uint16_t virtualKey, uint32_t controlKeyState = 0);
void PushMouse();
void PushOther();
// Plain text typed key by key (Windows-1252 bytes; letters, digits, others as OEM keys).
void PushText(std::string_view text);
// How often ConsolePresent ran with force, and the last title.
int ForcedPresents();
// The console calls in the order they came: 'P' a forced present, 'R' a read of an
// input event; and the image the last forced present showed.
const std::string& CallOrder();
const ScreenImage& LastForcedImage();
const std::string& LastTitle();
bool ProcessedInput();
// What StandardOutputIsTerminal answers; a terminal unless a test says otherwise.
void SetStandardOutputTerminal(bool terminal);
// Back to an empty script and counters.
void Reset();

}  // namespace plat::mem
