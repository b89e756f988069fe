/*
 * Tests the parts of the console that wait for keys: filtered reads, the capture hot key, the
 * key-state indicators, saved screen state and the small prompts. Keys are queued before the call
 * under test, since an empty queue ends a wait with EndOfInput. A prompt's screen is gone once the
 * call returns, so tests queue Shift+F10 ahead of the answering key, and the capture hook copies
 * the screen while the prompt still waits. Comparing the screen before and after then shows that a
 * prompt puts back what it covered.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "platform/memory/memory_console.h"
#include "screen_test_util.h"
#include "settings/settings.h"

using namespace screen_test;
namespace mem = plat::mem;

namespace {

// Scan code 0 keeps the key-state indicators out of the screens compared here.
void PushEnter() { mem::PushKey(plat::VkReturn, 13); }
void PushEsc() { mem::PushKey(plat::VkEscape, 27); }
void PushF1() { mem::PushKey(plat::VkF1); }
void PushUp() { mem::PushKey(plat::VkUp, 0, plat::EnhancedKey); }
void PushShiftF10() { mem::PushKey(plat::VkF10, 0, plat::ShiftPressed); }

KeySet Keys(std::initializer_list<int> codes) {
  KeySet set;
  for (int c : codes) set.set(static_cast<size_t>(c));
  return set;
}

class Prompts : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScreen();
    EditorMode.insert = true;
  }
  // The hook set by SnapshotOnHotKey holds a pointer to this fixture, so it has to go before the
  // fixture is destroyed.
  void TearDown() override { CaptureHook = nullptr; }

  // Shift+F10 takes a picture of the screen while a prompt waits.
  void SnapshotOnHotKey() {
    CaptureHook = [this] {
      shot = Screen();
      ++captures;
    };
  }
  // Stays empty until the hook has run, so tests assert it before they look at the cells.
  std::optional<plat::ScreenImage> shot;
  int captures = 0;
};

TEST_F(Prompts, ReadKeyFromDropsKeysOutsideTheSet) {
  mem::PushText("a");
  PushF1();
  PushUp();
  PushEnter();
  // F1 and Up arrive as 59 and 72, and 'a' as 97. None of them is in the set, so all three are
  // consumed without a result, and the empty script proves it.
  EXPECT_EQ(ReadKeyFrom(Keys({13, 27})), 13);
  EXPECT_TRUE(mem::Script().empty());
}

TEST_F(Prompts, ExtendedCodesFoldIntoTheSameByteAsCharacters) {
  mem::PushText("H");
  PushUp();
  // The letter H has code 72, and so has the second half of Up. A key set therefore can't accept
  // one and refuse the other.
  EXPECT_EQ(ReadKeyFrom(Keys({72})), 72);
  EXPECT_EQ(ReadKeyFrom(Keys({72})), 72);
}

TEST_F(Prompts, CaptureHotKeyRunsTheHookAndKeepsWaiting) {
  SnapshotOnHotKey();
  PushShiftF10();
  PushEnter();
  // 93 is the code of Shift+F10 itself. Although the set allows it, the hook takes the key first,
  // and the read goes on to Enter.
  EXPECT_EQ(ReadKeyFrom(Keys({13, 93})), 13);
  EXPECT_EQ(captures, 1);

  // Switched off (while a capture runs), Shift+F10 is an ordinary extended key.
  CaptureHotKey = HotKeyOff;
  PushShiftF10();
  EXPECT_EQ(ReadKeyFrom(Keys({93})), 93);
  EXPECT_EQ(captures, 1);
}

TEST_F(Prompts, EndOfInputEndsTheWait) {
  mem::PushText("x");
  EXPECT_THROW(ReadKeyFrom(Keys({13})), EndOfInput);
}

TEST_F(Prompts, KeyWaitsPresentFirst) {
  WriteAt("Bitte warten", 3, 7, ColorYellowOnBlue, 0);
  PushEnter();
  ReadKeyFrom(Keys({13}));
  EXPECT_GE(mem::ForcedPresents(), 1);
  const std::string& calls = mem::CallOrder();
  ASSERT_NE(calls.find('R'), std::string::npos);
  // The log holds P for a present and R for a read, so its first letter shows which of them came
  // first.
  EXPECT_EQ(calls.front(), 'P') << "the screen is shown before the first key is read: " << calls;
  EXPECT_TRUE(SameCells(mem::LastForcedImage(), Screen())) << "it shows what was drawn";
}

TEST_F(Prompts, ReadKeyRedrawsTheIndicatorsOnRealKeyEvents) {
  EditorMode.insert = false;
  // Window, cursor and attribute get unusual values here, so that the checks further down notice
  // if drawing the indicators fails to restore one of them.
  SetWindow(5, 3, 20, 10);
  GotoXY(3, 4);
  SetTextAttribute(0x1B);
  // The event carries a small q, but Caps Lock is on and the result is 'Q'. Scan code 16 is what
  // makes the read redraw the indicators.
  mem::PushKey('Q', u'q', plat::CapsLockOn, 16);
  EXPECT_EQ(ReadKey(), 'Q');
  EXPECT_EQ(Glyphs(69, 1, 12), u"INS CAPS NUM");
  // Active indicators have 0x47, inactive ones 0x48. INS fills columns 69 to 71, CAPS 73 to 76 and
  // NUM 78 to 80; the blanks between them have 0x1E.
  EXPECT_TRUE(AllAttr(69, 1, 3, 0x48));
  EXPECT_TRUE(AllAttr(73, 1, 4, 0x47));
  EXPECT_TRUE(AllAttr(78, 1, 3, 0x48));
  EXPECT_EQ(ScreenAttrAt(72, 1), 0x1E);
  EXPECT_EQ(ScreenAttrAt(77, 1), 0x1E);
  EXPECT_TRUE(KeyStates.capsLock);
  EXPECT_FALSE(KeyStates.numLock);
  // The caller's window, cursor and attribute are untouched.
  EXPECT_EQ(WindowMin, 0x0204);
  // The corners hold the zero-based row in the high byte and the column in the low byte: 0x0913 is
  // row 9, column 19, which is the window's corner at column 20, row 10.
  EXPECT_EQ(WindowMax, 0x0913);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 4);
  EXPECT_EQ(TextAttribute(), 0x1B);

  // A key without a scan code (a pending extended code too) redraws nothing.
  ResetScreen();
  mem::PushKey('A', u'a', plat::ShiftPressed);
  EXPECT_EQ(ReadKey(), 'A');
  EXPECT_EQ(ScreenCharAt(69, 1), u' ');

  EditorMode.insert = true;
  mem::PushKey(plat::VkDown, 0, plat::NumLockOn | plat::EnhancedKey, 80);
  // The first half of Down brings scan code 80 and triggers the redraw; the second read just
  // fetches the pending code.
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 80);
  EXPECT_TRUE(AllAttr(69, 1, 3, 0x47));
  EXPECT_TRUE(AllAttr(73, 1, 4, 0x48));
  EXPECT_TRUE(AllAttr(78, 1, 3, 0x47));
}

TEST_F(Prompts, SaveScreenStateOpensTheWholeScreenAndRestoreGoesBack) {
  SetWindow(5, 3, 20, 10);
  GotoXY(4, 2);
  SetTextAttribute(0x5E);
  SetCursorShape(40, false);
  ScreenState state;
  SaveScreenState(state);
  EXPECT_EQ(WindowMin, 0);
  EXPECT_EQ(WindowMax, 0x184F);
  // Window column 4 in a window that starts at column 5 is screen column 8, or 7 counted from
  // zero.
  EXPECT_EQ(Screen().cursorColumn, 7);  // not moved
  GotoXY(1, 1);
  // Everything saved is changed to other values first, so that RestoreScreenState can't pass by
  // doing nothing.
  SetTextAttribute(0x07);
  SetCursorShape(99, true);
  RestoreScreenState(state);
  EXPECT_EQ(WindowMin, 0x0204);
  EXPECT_EQ(WindowMax, 0x0913);
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(TextAttribute(), 0x5E);
  EXPECT_EQ(Screen().cursorSize, 40);
  EXPECT_FALSE(Screen().cursorVisible);
}

TEST_F(Prompts, AskYesNoAnswers) {
  struct Case {
    const char* what;
    // A plain function pointer takes both the Push helpers and the lambdas, as long as the lambdas
    // capture nothing.
    void (*keys)();
    bool yes;
  } cases[] = {
      {"y", [] { mem::PushText("y"); }, true},
      {"J", [] { mem::PushText("J"); }, true},
      {"j", [] { mem::PushText("j"); }, true},
      {"n", [] { mem::PushText("n"); }, false},
      {"Enter", PushEnter, false},
      {"Esc", PushEsc, false},
      {"x ignored, then Y", [] { mem::PushText("xY"); }, true},
  };
  for (const Case& c : cases) {
    ResetScreen();
    c.keys();
    EXPECT_EQ(AskYesNo("Weiter?", 40, 10, 6), c.yes) << c.what;
    EXPECT_TRUE(mem::Script().empty()) << c.what;
  }
}

TEST_F(Prompts, AskYesNoLayoutAndRestore) {
  Where where = PrepareCaller();
  plat::ScreenImage before = Screen();
  SnapshotOnHotKey();
  PushShiftF10();
  mem::PushText("y");
  // The literal is split because a hex escape takes in every hex digit that follows, and the b and
  // e of the word would be read as part of it.
  EXPECT_TRUE(AskYesNo("\xFC" "berschreiben", 57, 25, 6));

  ASSERT_TRUE(shot);
  const auto& row = shot->cells[24];
  std::u16string shown;
  // The 13 letters and the six characters of " J/N  " fill 19 cells, indexes 38 to 56. The cursor
  // waits on the last of them, and the cells on both sides must not have the prompt's colour.
  for (int c = 38; c < 57; ++c) shown += row[c].glyph;
  EXPECT_EQ(shown, u"\u00FCberschreiben J/N  ");
  for (int c = 38; c < 57; ++c) EXPECT_EQ(row[c].attr, 0x47) << c;
  EXPECT_NE(row[37].attr, 0x47);
  EXPECT_NE(row[57].attr, 0x47);
  EXPECT_EQ(shot->cursorColumn, 56);
  EXPECT_EQ(shot->cursorRow, 24);
  EXPECT_EQ(shot->cursorSize, BigCursorSize);

  EXPECT_TRUE(SameCells(Screen(), before));
  EXPECT_EQ(Now(), where);
  EXPECT_EQ(Screen().cursorSize, 25);
  EXPECT_EQ(OpenBoxCount(), 0);
}

TEST_F(Prompts, WaitForEnterPromptStaysLeftOfColumn60) {
  FillPattern();
  plat::ScreenImage before = Screen();
  SnapshotOnHotKey();
  mem::PushText(" ");
  PushShiftF10();
  PushEnter();
  // Asked for column 70, the prompt starts in column 59 (index 58) instead, so its 21 cells end in
  // column 79 and fit on the screen.
  WaitForEnterPrompt(70, 12, 4);

  ASSERT_TRUE(shot);
  const auto& row = shot->cells[11];
  std::u16string shown;
  for (int c = 58; c < 79; ++c) shown += row[c].glyph;
  EXPECT_EQ(shown, u" Weiter mit <Enter>  ");
  for (int c = 58; c < 79; ++c) EXPECT_EQ(row[c].attr, 0x1E) << c;
  EXPECT_NE(row[57].attr, 0x1E);
  EXPECT_NE(row[79].attr, 0x1E);
  EXPECT_EQ(shot->cursorSize, BigCursorSize);

  for (int r = 1; r < 25; ++r)  // row 1 holds the indicators the blank redrew
    for (int c = 0; c < 80; ++c) EXPECT_EQ(Screen().cells[r][c], before.cells[r][c]);
  EXPECT_TRUE(mem::Script().empty());
}

TEST_F(Prompts, ReadExitKeyAtWaitsForAnExitKey) {
  const KeySet exitKeys = Keys({27, 72});
  SetCursorShape(30, true);
  mem::PushText("a");
  PushUp();
  // 'a' is not an exit key and is dropped. The cursor stays at the given column and keeps the
  // shape it had before the call.
  EXPECT_EQ(ReadExitKeyAt(10, 4, exitKeys), 72);
  EXPECT_EQ(WhereX(), 10);
  EXPECT_EQ(Screen().cursorSize, 30);
  EXPECT_TRUE(Screen().cursorVisible);

  // Without a position the cursor hides while waiting and comes back after.
  SnapshotOnHotKey();
  // The hidden cursor can be seen only during the wait, so the picture is taken before Esc ends
  // it.
  PushShiftF10();
  PushEsc();
  EXPECT_EQ(ReadExitKeyAt(0, 0, exitKeys), 27);
  ASSERT_TRUE(shot);
  EXPECT_FALSE(shot->cursorVisible);
  EXPECT_TRUE(Screen().cursorVisible);
}

}  // namespace
