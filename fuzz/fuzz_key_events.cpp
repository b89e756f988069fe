// Arbitrary console keyboard events through the key decoder and the line editor.
// Input: four setup bytes for the field, then six bytes per event.
#include <string>

#include "console/console.h"
#include "fuzz/editor_check.h"
#include "fuzz/fuzz_console.h"
#include "fuzz/fuzz_files.h"

namespace {

void QueueEvents(fuzzfiles::Reader& in) {
  while (in.size >= 6) {
    const uint8_t kind = in.Byte(), vk = in.Byte(), scan = in.Byte(), lo = in.Byte(),
                  hi = in.Byte(), state = in.Byte();
    plat::InputEvent ev;
    ev.kind = (kind & 3) == 2 ? plat::InputEvent::Kind::Mouse
              : (kind & 3) == 3 ? plat::InputEvent::Kind::Other
                                : plat::InputEvent::Kind::Key;
    ev.key.keyDown = (kind & 4) != 0;
    ev.key.repeatCount = static_cast<uint16_t>((kind >> 3) & 7);
    // Virtual keys above 255 are layout-dependent ones; keep a few of them.
    ev.key.virtualKey = static_cast<uint16_t>(vk | ((kind & 0x40) ? 0x100 : 0));
    ev.key.scanCode = scan;
    ev.key.character = static_cast<char16_t>(lo | ((hi & 0x7F) << 8));
    ev.key.controlKeyState = state | ((hi & 0x80) ? plat::EnhancedKey : 0u);
    fuzzcon::Events().push_back(ev);
  }
}

// The decoder's own promises: one byte per read, and a 0 always announces an extended
// code that the next read delivers.
void CheckDecoder() {
  bool announced = false;
  try {
    for (int reads = 0; reads < 20000; ++reads) {
      int scan = -1;
      const int code = ReadKeyCode(scan);
      FUZZ_CHECK(code >= 0 && code <= 255);
      if (announced) FUZZ_CHECK(scan == 0 && code != 0);
      announced = code == 0;
      FUZZ_CHECK(((ModifierFlags & ModAlt) != 0) ==
                 ((ModifierFlags & (ModLeftAlt | ModRightAlt)) != 0));
      FUZZ_CHECK(((ModifierFlags & ModCtrl) != 0) ==
                 ((ModifierFlags & (ModLeftCtrl | ModRightCtrl)) != 0));
    }
  } catch (const EndOfInput&) {
  }
  FUZZ_CHECK(!announced);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  fuzzedit::StartConsole();
  FlushKeyboard();
  fuzzcon::Clear();

  fuzzfiles::Reader in{data, size};
  const uint8_t a = in.Byte(), b = in.Byte(), c = in.Byte(), d = in.Byte();
  fuzzfiles::Reader events = in;
  QueueEvents(events);
  CheckDecoder();

  FlushKeyboard();
  const fuzzedit::Field field = fuzzedit::SetUp(a, b, c, d);
  QueueEvents(in);
  fuzzedit::RunEdits(field, std::string(90, 'x') + "  ");
  return 0;
}
