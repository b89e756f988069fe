// Alt + keypad digits forming code 0 (000, 256) must not deliver a 0: callers take a
// 0 as the announcement of an extended code and would misread the next key as one.
#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/memory/memory_console.h"

namespace {

void PushAltDigits(const char* digits) {
  // (scan code, virtual key) of keypad digits 0..9, Alt and Num Lock held.
  static constexpr uint16_t kScan[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
  for (const char* d = digits; *d; ++d)
    plat::mem::PushKey(static_cast<uint16_t>(plat::VkNumpad0 + (*d - '0')), 0,
                       plat::LeftAltPressed | plat::NumLockOn, kScan[*d - '0']);
}

TEST(AltDigitEntry, CodeZeroDeliversNothingAndTheNextKeyStaysAKey) {
  for (const char* digits : {"0000", "0256", "9512"}) {
    SCOPED_TRACE(digits);
    plat::mem::Reset();
    FlushKeyboard();
    PushAltDigits(digits);
    plat::mem::PushKey('K', 'k', 0, 37);  // typed k; 75 as an extended code would be Left
    int scan = 0;
    EXPECT_EQ(ReadKeyCode(scan), 'k');
    EXPECT_EQ(scan, 37);
  }
}

TEST(AltDigitEntry, OtherCodesStillArriveModulo256) {
  plat::mem::Reset();
  FlushKeyboard();
  PushAltDigits("0257");
  int scan = 0;
  EXPECT_EQ(ReadKeyCode(scan), 1);
}

}  // namespace
