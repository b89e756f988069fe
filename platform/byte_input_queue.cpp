// byte_input_queue.cpp - key events parsed from a byte stream, waiting to be read.
#include "platform/byte_input_queue.h"

namespace plat {

// Every parser call is followed by this move. Emptying parsed_ matters because the parser appends
// to it, so events left there would be queued twice.
void ByteInputQueue::TakeParsed() {
  events_.insert(events_.end(), parsed_.begin(), parsed_.end());
  parsed_.clear();
}

void ByteInputQueue::Feed(std::string_view bytes, int64_t nowMs) {
  lastByteMs_ = nowMs;
  parser_.Feed(bytes, parsed_);
  TakeParsed();
}

int64_t ByteInputQueue::EscapeWaitLeft(int64_t nowMs) const {
  if (!parser_.Waiting()) return -1;
  // Time counts from the latest Feed, so each new byte restarts the wait.
  const int64_t elapsed = nowMs - lastByteMs_;
  return elapsed >= TerminalInputParser::kEscapeWaitMs
             ? 0
             : TerminalInputParser::kEscapeWaitMs - elapsed;
}

void ByteInputQueue::SettleWaiting(int64_t nowMs) {
  parser_.Idle(static_cast<int>(nowMs - lastByteMs_), parsed_);
  TakeParsed();
}

void ByteInputQueue::End() {
  // Claims the full ESC wait has passed, so a lone ESC settles at once without a look at the
  // clock.
  parser_.Idle(TerminalInputParser::kEscapeWaitMs, parsed_);
  TakeParsed();
  ended_ = true;
}

bool ByteInputQueue::Take(InputEvent& ev) {
  if (events_.empty()) return false;
  ev = events_.front();
  events_.pop_front();
  return true;
}

bool ByteInputQueue::Peek(size_t index, InputEvent& ev) const {
  if (index >= events_.size()) return false;
  ev = events_[index];
  return true;
}

void ByteInputQueue::DropFrom(size_t index) {
  // An index at or past the end drops nothing; the iterator sum below would otherwise run out of
  // range.
  if (index < events_.size())
    events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(index), events_.end());
}

void ByteInputQueue::Clear() {
  events_.clear();
  // ended_ stays as it is: clearing typed-ahead keys does not reopen an ended input.
  parser_.Reset();
}

}  // namespace plat
