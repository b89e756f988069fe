// byte_input_queue.h - key events parsed from a byte stream, waiting to be read.
//
// What a terminal backend and a console backend reading a pipe or a file share: the
// parser, the events it completed, the end of input and the time of the last byte for
// a lone ESC's wait. The backends do the reading and look at the clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal_input.h"

namespace plat {

class ByteInputQueue {
 public:
  // Bytes that arrived at nowMs (any steady clock in milliseconds).
  void Feed(std::string_view bytes, int64_t nowMs);
  // True while a lone ESC or a sequence half received waits for more bytes.
  bool Waiting() const { return parser_.Waiting(); }
  // Milliseconds a lone ESC (or a cut-off sequence) may still wait for its next byte;
  // 0 when its time is up, -1 when nothing waits.
  int64_t EscapeWaitLeft(int64_t nowMs) const;
  // No further byte came by nowMs: the waiting sequence is settled.
  void SettleWaiting(int64_t nowMs);
  // The input ended: a final lone ESC counts, then nothing more comes.
  void End();
  bool Ended() const { return ended_; }

  bool Empty() const { return events_.empty(); }
  size_t Size() const { return events_.size(); }
  // Takes the first event; false when none is queued.
  bool Take(InputEvent& ev);
  // The event at index without taking it; false when there are not that many.
  bool Peek(size_t index, InputEvent& ev) const;
  // Drops the events from index on.
  void DropFrom(size_t index);
  // Forgets what was typed ahead, a sequence half received included.
  void Clear();

 private:
  void TakeParsed();

  TerminalInputParser parser_;
  std::deque<InputEvent> events_;
  std::vector<InputEvent> parsed_;
  bool ended_ = false;
  int64_t lastByteMs_ = 0;
};

}  // namespace plat
