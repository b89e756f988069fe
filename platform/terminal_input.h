// terminal_input.h - the bytes a terminal sends for keys, as Windows key events.
//
// A pure parser: bytes and elapsed time in, events out; it neither reads nor looks at a
// clock. The POSIX terminal feeds it, and so does any backend whose standard input is a
// byte stream (a pipe or a file). UTF-8 characters become letter, digit or
// layout-dependent keys; CSI and SS3 sequences of xterm-compatible terminals become the
// PC keyboard's navigation and function keys. Caps Lock and Num Lock count as off.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace plat {

class TerminalInputParser {
 public:
  // How long a lone ESC waits for a follow-up byte before it counts as the Esc key.
  static constexpr int kEscapeWaitMs = 25;

  // Takes the bytes as they arrived; completed keys are appended to out.
  void Feed(std::string_view bytes, std::vector<InputEvent>& out);
  // No byte came for elapsedMs since the last one: an unfinished sequence is settled
  // once kEscapeWaitMs have passed (a lone ESC is Esc, a cut-off sequence nothing).
  void Idle(int elapsedMs, std::vector<InputEvent>& out);
  // True while an unfinished sequence waits for more bytes.
  bool Waiting() const { return state_ != State::Ground; }
  void Reset();

 private:
  enum class State { Ground, Escape, Csi, Ss3, LinuxFunction, Utf8 };
  void Step(unsigned char b, std::vector<InputEvent>& out);
  void Plain(unsigned char b, bool alt, std::vector<InputEvent>& out);
  void FinishSequence(char final, std::vector<InputEvent>& out);

  State state_ = State::Ground;
  std::string seq_;       // parameter bytes of a CSI/SS3 sequence, or a UTF-8 sequence
  size_t utf8Length_ = 0;
  bool alt_ = false;      // the UTF-8 character being collected followed an ESC
};

}  // namespace plat
