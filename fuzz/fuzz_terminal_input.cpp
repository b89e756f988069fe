// Arbitrary terminal bytes through the input parser, the key decoder and the line
// editor. Input: four setup bytes for the field, then the bytes as typed; 0xFF stands
// for a pause long enough to settle a lone ESC.
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz/editor_check.h"
#include "fuzz/fuzz_console.h"
#include "fuzz/fuzz_files.h"
#include "platform/codepage.h"
#include "platform/terminal_input.h"

namespace {

std::vector<plat::InputEvent> Parse(std::string_view bytes, int pauseMs, int gapMs) {
  plat::TerminalInputParser parser;
  std::vector<plat::InputEvent> out;
  for (char b : bytes) {
    if (static_cast<uint8_t>(b) == 0xFF) {
      parser.Idle(pauseMs, out);
    } else {
      parser.Feed(std::string_view(&b, 1), out);
      // A gap shorter than the ESC wait changes nothing.
      parser.Idle(gapMs, out);
    }
  }
  parser.Idle(pauseMs, out);
  FUZZ_CHECK(!parser.Waiting());
  return out;
}

bool SameEvents(const std::vector<plat::InputEvent>& a, const std::vector<plat::InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const plat::KeyEvent &x = a[i].key, &y = b[i].key;
    if (a[i].kind != b[i].kind || x.virtualKey != y.virtualKey || x.scanCode != y.scanCode ||
        x.character != y.character || x.controlKeyState != y.controlKeyState)
      return false;
  }
  return true;
}

// Typed printable Latin-1 text comes back from the decoder byte for byte (172 is the
// euro sign's low byte, which the decoder turns into 'E' on purpose).
void CheckTypedTextComesBack(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes)
    if (((c >= 0x20 && c < 0x7F) || c >= 0xA0) && c != 0xAC && c != 0xFF && text.size() < 64)
      text += static_cast<char>(c);
  const std::vector<plat::InputEvent> events = Parse(cp::Cp1252ToUtf8(text), 30, 0);
  FUZZ_CHECK(events.size() == text.size());
  for (const plat::InputEvent& ev : events) fuzzcon::Events().push_back(ev);
  std::string back;
  try {
    for (;;) {
      int scan = 0;
      back += static_cast<char>(ReadKeyCode(scan));
    }
  } catch (const EndOfInput&) {
  }
  FUZZ_CHECK(back == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  fuzzfiles::Reader in{data, size};
  const uint8_t a = in.Byte(), b = in.Byte(), c = in.Byte(), d = in.Byte();
  const std::string_view bytes = in.Rest();

  fuzzedit::StartConsole();
  FlushKeyboard();
  fuzzcon::Clear();
  const std::vector<plat::InputEvent> events = Parse(bytes, 30, 0);
  FUZZ_CHECK(SameEvents(events, Parse(bytes, 30, plat::TerminalInputParser::kEscapeWaitMs - 1)));
  for (const plat::InputEvent& ev : events) {
    FUZZ_CHECK(ev.kind == plat::InputEvent::Kind::Key && ev.key.keyDown);
    FUZZ_CHECK(ev.key.repeatCount == 1 && ev.key.virtualKey != 0);
    FUZZ_CHECK(ev.key.character <= 0xFF || ev.key.character == u'\u20AC');
  }
  CheckTypedTextComesBack(bytes);

  FlushKeyboard();
  const fuzzedit::Field field = fuzzedit::SetUp(a, b, c, d);
  for (const plat::InputEvent& ev : events) fuzzcon::Events().push_back(ev);
  fuzzedit::RunEdits(field, "C:\\Filme\\Neu");
  return 0;
}
