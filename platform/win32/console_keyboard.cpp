// Key events from the Win32 console input, or from a standard input that is no
// console (a file, a pipe, NUL) read as bytes like a POSIX terminal's.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/byte_input_queue.h"
#include "platform/platform.h"
#include "platform/win32/console.h"

namespace plat {
namespace {

enum class Source { Unknown, Console, Bytes };
Source gSource = Source::Unknown;
HANDLE gIn = INVALID_HANDLE_VALUE;
DWORD gOriginalMode = 0;

ByteInputQueue gBytes;  // a standard input that is no console

BOOL WINAPI OnControl(DWORD type) {
  return type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
}

void Init() {
  if (gSource != Source::Unknown) return;
  win::InstallControlHandler();
  gIn = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (gIn != nullptr && gIn != INVALID_HANDLE_VALUE && GetConsoleMode(gIn, &mode)) {
    gSource = Source::Console;
    gOriginalMode = mode;
  } else {
    gSource = Source::Bytes;
  }
}

KeyEvent KeyFrom(const KEY_EVENT_RECORD& k) {
  KeyEvent key;
  key.keyDown = k.bKeyDown;
  key.repeatCount = k.wRepeatCount;
  key.virtualKey = k.wVirtualKeyCode;
  key.scanCode = k.wVirtualScanCode;
  key.character = static_cast<char16_t>(k.uChar.UnicodeChar);
  key.controlKeyState = k.dwControlKeyState;
  return key;
}

// A key as the record gives it, a mouse event, or an event of another kind.
InputEvent EventFrom(const INPUT_RECORD& rec) {
  InputEvent ev;
  if (rec.EventType == KEY_EVENT) {
    ev.kind = InputEvent::Kind::Key;
    ev.key = KeyFrom(rec.Event.KeyEvent);
  } else if (rec.EventType == MOUSE_EVENT) {
    ev.kind = InputEvent::Kind::Mouse;
  }
  return ev;
}

bool TakeConsoleEvent(InputEvent& ev) {
  for (;;) {
    if (WaitForSingleObject(gIn, INFINITE) != WAIT_OBJECT_0) return false;
    INPUT_RECORD rec;
    DWORD n = 0;
    if (!PeekConsoleInputW(gIn, &rec, 1, &n)) return false;
    if (n == 0) continue;
    ev = InputEvent{};
    if (rec.EventType == KEY_EVENT && rec.Event.KeyEvent.bKeyDown &&
        IsLayoutKey(rec.Event.KeyEvent.wVirtualKeyCode)) {
      // The character-level read consumes the event and gives the layout's character.
      ev.kind = InputEvent::Kind::Key;
      ev.key = KeyFrom(rec.Event.KeyEvent);
      wchar_t ch = 0;
      DWORD got = 0;
      if (!ReadConsoleW(gIn, &ch, 1, &got, nullptr) || got == 0) return false;
      ev.key.character = static_cast<char16_t>(ch);
      return true;
    }
    if (!ReadConsoleInputW(gIn, &rec, 1, &n) || n == 0) return false;
    ev = EventFrom(rec);
    return true;
  }
}

bool ReadConsoleEvent(InputEvent& ev) {
  // While waiting, no line input, no echo: only the processed-input flag as it stands.
  DWORD mode = 0;
  const bool haveMode = GetConsoleMode(gIn, &mode);
  if (haveMode) SetConsoleMode(gIn, mode & ENABLE_PROCESSED_INPUT);
  const bool ok = TakeConsoleEvent(ev);
  if (haveMode) SetConsoleMode(gIn, mode);
  return ok;
}

// True when a pipe has bytes within ms milliseconds (or has ended: the read tells).
bool PipeReadyWithin(ULONGLONG ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(gIn, nullptr, 0, nullptr, &available, nullptr) || available > 0) return true;
    if (GetTickCount64() >= until) return false;
    Sleep(1);
  }
}

int64_t NowMs() { return static_cast<int64_t>(GetTickCount64()); }

void ReadMoreBytes() {
  const int64_t left = gBytes.EscapeWaitLeft(NowMs());
  // A file has its next byte at once; only a pipe can keep an ESC waiting.
  if (left == 0 || (left > 0 && GetFileType(gIn) == FILE_TYPE_PIPE &&
                    !PipeReadyWithin(static_cast<ULONGLONG>(left)))) {
    gBytes.SettleWaiting(NowMs());
    return;
  }
  char buf[4096];
  DWORD got = 0;
  if (!::ReadFile(gIn, buf, sizeof buf, &got, nullptr) || got == 0) {
    gBytes.End();  // end of file, a closed pipe, NUL, or no input handle at all
    return;
  }
  gBytes.Feed(std::string_view(buf, got), NowMs());
}

bool ReadByteEvent(InputEvent& ev) {
  while (gBytes.Empty()) {
    if (gBytes.Ended()) return false;
    ReadMoreBytes();
  }
  return gBytes.Take(ev);
}

}  // namespace

namespace win {

void InstallControlHandler() {
  static const bool installed = SetConsoleCtrlHandler(OnControl, TRUE);
  (void)installed;
}

void RestoreInputMode() {
  if (gSource == Source::Console) SetConsoleMode(gIn, gOriginalMode);
}

}  // namespace win

bool ReadInputEvent(InputEvent& ev) {
  Init();
  return gSource == Source::Console ? ReadConsoleEvent(ev) : ReadByteEvent(ev);
}

void FlushInput() {
  Init();
  // Only a console has keys typed ahead; a pipe or file is a script whose every key
  // counts.
  if (gSource == Source::Console) FlushConsoleInputBuffer(gIn);
}

bool PeekInputEvent(size_t index, InputEvent& ev) {
  Init();
  if (gSource != Source::Console) {
    // A pipe or file is a script read as it goes; nothing is waiting in it to be seen.
    return gBytes.Peek(index, ev);
  }
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(gIn, &count) || count <= index) return false;
  std::vector<INPUT_RECORD> records(count);
  DWORD got = 0;
  if (!PeekConsoleInputW(gIn, records.data(), count, &got) || got <= index) return false;
  ev = EventFrom(records[index]);
  return true;
}

void DropInputEvents(size_t from) {
  Init();
  if (gSource != Source::Console) {
    gBytes.DropFrom(from);
    return;
  }
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(gIn, &count) || count <= from) return;
  std::vector<INPUT_RECORD> records(count);
  DWORD got = 0, written = 0;
  if (!ReadConsoleInputW(gIn, records.data(), count, &got)) return;
  // The events before `from` go back in, in their order.
  if (from > 0) WriteConsoleInputW(gIn, records.data(), static_cast<DWORD>(std::min<size_t>(from, got)), &written);
}

void SetProcessedInput(bool on) {
  Init();
  DWORD mode;
  if (gSource != Source::Console || !GetConsoleMode(gIn, &mode)) return;
  SetConsoleMode(gIn, on ? mode | ENABLE_PROCESSED_INPUT : mode & ~DWORD{ENABLE_PROCESSED_INPUT});
}

}  // namespace plat
