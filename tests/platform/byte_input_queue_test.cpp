// The queue of key events parsed from a byte stream: a lone ESC's wait measured from the
// last byte, and peeking, dropping and taking in the order typed.
#include "platform/byte_input_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plat::ByteInputQueue;
using plat::InputEvent;
constexpr int64_t kWait = plat::TerminalInputParser::kEscapeWaitMs;

std::u16string Characters(ByteInputQueue& q) {
  std::u16string out;
  InputEvent ev;
  while (q.Take(ev)) out += ev.key.character;
  return out;
}

TEST(ByteInputQueue, LoneEscapeWaitsFromItsOwnByteOnly) {
  ByteInputQueue q;
  EXPECT_EQ(q.EscapeWaitLeft(1000), -1);
  q.Feed("a", 1000);
  EXPECT_EQ(q.EscapeWaitLeft(5000), -1);  // a plain key waits for nothing
  q.Feed("\x1b", 5000);
  EXPECT_TRUE(q.Waiting());
  EXPECT_EQ(q.Size(), 1u);
  EXPECT_EQ(q.EscapeWaitLeft(5000), kWait);
  EXPECT_EQ(q.EscapeWaitLeft(5000 + kWait - 1), 1);
  EXPECT_EQ(q.EscapeWaitLeft(5000 + kWait), 0);
  q.SettleWaiting(5000 + kWait);
  EXPECT_FALSE(q.Waiting());
  EXPECT_EQ(Characters(q), u"a\x1b");

  // The follow-up byte in time makes it a sequence: one key, not Esc and '['.
  q.Feed("\x1b", 6000);
  q.Feed("[A", 6000 + kWait - 1);
  EXPECT_EQ(q.EscapeWaitLeft(7000), -1);
  InputEvent ev;
  ASSERT_TRUE(q.Take(ev));
  EXPECT_EQ(ev.key.virtualKey, 0x26);  // the up arrow
  EXPECT_FALSE(q.Take(ev));
}

TEST(ByteInputQueue, PeekDropTakeKeepTheOrderTyped) {
  ByteInputQueue q;
  q.Feed("abcd", 0);
  InputEvent ev;
  ASSERT_TRUE(q.Peek(2, ev));
  EXPECT_EQ(ev.key.character, u'c');
  EXPECT_FALSE(q.Peek(4, ev));
  q.DropFrom(5);  // past the end: nothing dropped
  q.DropFrom(2);
  EXPECT_EQ(Characters(q), u"ab");
  EXPECT_FALSE(q.Take(ev));

  // Clearing forgets a sequence half received too: the next bytes start afresh.
  q.Feed("x\x1b[", 0);
  q.Clear();
  EXPECT_TRUE(q.Empty());
  EXPECT_FALSE(q.Waiting());
  q.Feed("A", 1);
  EXPECT_EQ(Characters(q), u"A");

  // The end lets a final lone ESC count without waiting for it.
  q.Feed("z\x1b", 2);
  EXPECT_FALSE(q.Ended());
  q.End();
  EXPECT_TRUE(q.Ended());
  EXPECT_EQ(Characters(q), u"z\x1b");
}

}  // namespace
