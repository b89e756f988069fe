/*
 * Drives EditLineAt with scripted keys and checks the returned text, the key that ended the edit,
 * the cursor and the cells on the screen. The whole script is queued before the edit starts; when
 * it runs out, the editor's read throws EndOfInput, which some tests use to look at the screen in
 * mid-edit. Insert mode lives in the global EditorMode and survives an edit, so tests that need a
 * fresh start between edits call SetUp again. A table covers single keys and their edge cases, and
 * a seeded random run checks rules that must hold whatever is typed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "console/console.h"
#include "key_script.h"
#include "screen_test_util.h"
#include "settings/settings.h"

namespace {

constexpr int kColumn = 5, kRow = 10;
// These codes and the attributes below must agree with the colour table that SetColorCode uses.
constexpr uint8_t kColor = 4;  // yellow on blue; the proposal shows in 5, light cyan on blue
constexpr uint8_t kColorAttr = 0x1E, kProposalAttr = 0x1B;

// Takes a byte the same way as screen output does, through code page 850 to the glyph, so a byte
// without a counterpart is expected as '?' as well.
char16_t GlyphOf(char byte) {
  return Cp850Glyph(static_cast<uint8_t>(ToConsoleText(std::string(1, byte))[0]));
}

// What a field of that width shows for a text: its first cells, then blanks.
std::u16string FieldFor(const std::string& text, int width) {
  // A text longer than the field is expected cut to its width. After Ctrl+Z a 5-cell field can
  // hold "abcdefghij" and show "abcde".
  std::u16string out;
  for (int i = 0; i < width; ++i)
    out += i < static_cast<int>(text.size()) ? GlyphOf(text[static_cast<size_t>(i)]) : u' ';
  return out;
}

class LineEditor : public ::testing::Test {
 protected:
  // Also called directly between edits. It resets replace_ and exitKeys_, so a test has to set
  // these after the call, not before.
  void SetUp() override {
    screen_test::ResetScreen();
    key_script::ResetSettings();
    replace_ = true;
    exitKeys_.reset();
  }

  // Reads replace_ and exitKeys_ at the time of the call, so changes to them reach the next edit
  // but not one already built.
  EditOptions Field(int width, int column = kColumn, int row = kRow, uint8_t color = kColor) const {
    return {.column = column, .row = row, .color = color, .width = width, .exitKeys = exitKeys_,
            .replaceOnFirstKey = replace_};
  }
  // The script must contain a key that ends the edit, Enter when no exit keys are set; otherwise
  // EndOfInput leaves this function and lastKey_ keeps its old value.
  std::string Edit(std::string_view proposal, int width, std::string_view keys) {
    key_script::Push(keys);
    const EditResult result = EditLineAt(proposal, Field(width));
    lastKey_ = result.key;
    return result.text;
  }
  // The edit runs until the script is used up, so the screen shows it mid-way.
  void EditUntilInputEnds(std::string_view proposal, int width, std::string_view keys) {
    key_script::Push(keys);
    EXPECT_THROW(EditLineAt(proposal, Field(width)), EndOfInput);
  }
  // Turns the zero-based screen column into a position in the field that counts from 1:
  // cursorColumn 5 is screen column 6, which is position 2. It holds just for fields that start at
  // kColumn.
  static int CursorPos() { return Screen().cursorColumn + 1 - kColumn + 1; }

  bool replace_ = true;  // replace on the first key
  KeySet exitKeys_;
  uint8_t lastKey_ = 0;  // the key that ended the last Edit
};

TEST_F(LineEditor, KeysChangeTextAndCursorAsTheirTableSays) {
  // Positions count from 1 and may lie behind the text. Five times Right on "abc" leads to
  // position 6, so typing x fills cells 4 and 5 with blanks and ends at 7. In a full field the
  // cursor stays on the last cell: "abcdefg" in five cells puts f over e and g over f, giving
  // "abcdg".
  struct Case {
    const char* what;
    std::string proposal;
    int width;
    bool insert;
    bool replace;
    std::string keys;
    std::string result;
    int pos;  // edit position at the end
  } cases[] = {
      {"typing replaces the proposal", "C:\\Filme", 20, true, true, "D", "D", 2},
      {"an editing key keeps the proposal", "C:\\Filme", 20, true, true, "{Right}", "C:\\Filme", 2},
      {"insert mode inserts", "abc", 10, true, false, "X", "Xabc", 2},
      {"overwrite mode replaces", "abc", 10, false, false, "XY", "XYc", 3},
      {"typing past the end pads with blanks", "abc", 10, true, false,
       "{Right}{Right}{Right}{Right}{Right}x", "abc  x", 7},
      {"trailing blanks go, leading blanks stay", "  ab  ", 10, true, false, "", "  ab", 1},
      {"Ctrl+D and Ctrl+S move like the arrows", "abc", 10, true, false,
       "{CtrlD}{CtrlD}{CtrlS}X", "aXbc", 3},
      {"Home and End", "abc", 10, true, false, "{End}d{Home}e", "eabcd", 2},
      {"End stops on the last cell", "abcde", 5, true, false, "{End}", "abcde", 5},
      {"Right stops on the last cell", "", 3, true, false, "{Right}{Right}{Right}{Right}", "", 3},
      {"Left stops on the first cell", "ab", 5, true, false, "{Left}", "ab", 1},
      {"Delete removes under the cursor", "abcdef", 10, true, false, "{Right}{Del}", "acdef", 2},
      {"Delete past the end does nothing", "ab", 10, true, false, "{End}{Del}", "ab", 3},
      {"Backspace removes before the cursor", "abcdef", 10, true, false, "{End}{Back}{Back}",
       "abcd", 5},
      {"Ctrl+H is Backspace", "abc", 10, true, false, "{End}{CtrlH}", "ab", 3},
      {"Backspace past the end only moves", "ab", 10, true, false,
       "{Right}{Right}{Right}{Right}{Back}", "ab", 4},
      {"Backspace on the first cell does nothing", "ab", 10, true, false, "{Back}", "ab", 1},
      {"Shift+Delete cuts from the cursor", "abcdef", 10, true, false, "{Right}{ShiftDel}", "a", 2},
      {"Shift+Delete past the end keeps the text", "ab", 10, true, false,
       "{Right}{Right}{Right}{ShiftDel}", "ab", 4},
      {"a full field forces overwrite", "abcde", 5, true, false, "X", "Xbcde", 2},
      {"typing into a full field overwrites its last cell", "", 5, true, false, "abcdefg", "abcdg", 5},
      {"a one-cell field keeps the cursor", "", 1, true, false, "abc{Right}{End}", "c", 1},
      {"a proposal longer than the field is cut", "abcdefghij", 5, true, false, "", "abcde", 1},
      {"Ctrl+Z brings back what was deleted", "abc", 10, true, false, "{ShiftDel}{CtrlZ}", "abc", 1},
      {"Ctrl+Z brings back the uncut proposal", "abcdefghij", 5, true, false, "x{CtrlZ}",
       "abcdefghij", 1},
      {"Ctrl+Z cuts a long proposal to 80", std::string(90, 'q'), 10, true, false, "{CtrlZ}",
       std::string(80, 'q'), 1},
      {"Ctrl+Z without a proposal does nothing", "", 10, true, false, "ab{CtrlZ}", "ab", 3},
      {"after Ctrl+Z a long text is overwritten, not pushed on", "abcdefghij", 5, true, false,
       "{CtrlZ}XY", "XYcdefghij", 3},
      {"keys without meaning are dropped", "ab", 10, true, false, "{Up}{F1}{CtrlDel}{Esc}", "ab", 1},
      {"Ctrl+U is a typed character", "", 10, true, false, "{CtrlU}", "\x15", 2},
      {"79 cells hold 79 characters", "", 79, true, false, std::string(85, 'w'),
       std::string(79, 'w'), 79},
      {"a wider field still ends at 80 characters", "", 120, true, false,
       std::string(90, 'w'), std::string(80, 'w'), 80},
  };
  for (const Case& c : cases) {
    // Has to come before the assignments below, because it would set the insert mode and replace_
    // back to their defaults.
    SetUp();
    EditorMode.insert = c.insert;
    replace_ = c.replace;
    // From column 5 a field of 79 cells would end in column 83, beyond the 80 columns of the
    // screen, so wide fields start in column 1.
    const int column = c.width > 75 ? 1 : kColumn;
    key_script::Push(c.keys);
    key_script::Push("{Enter}");
    const EditResult edit = EditLineAt(c.proposal, Field(c.width, column));
    const std::string& result = edit.text;
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(edit.key, 13) << c.what;
    EXPECT_EQ(Screen().cursorColumn + 1, column + c.pos - 1) << c.what;
    // The 120-cell field can show no more than the 80 columns there are.
    const int shown = std::min(c.width, 80);
    EXPECT_EQ(screen_test::Glyphs(column, kRow, shown), FieldFor(result, shown)) << c.what;
    EXPECT_TRUE(screen_test::AllAttr(column, kRow, shown, kColorAttr)) << c.what;
    // Leftover events would mean that the edit ended before it reached the final Enter.
    EXPECT_TRUE(plat::mem::Script().empty()) << c.what;
  }
}

TEST_F(LineEditor, ProposalShowsHighlightedUntilTheFirstKey) {
  // With no keys queued, the first read throws at once, so the screen shows the field exactly as
  // it was drawn before any key. All 20 cells carry the proposal colour, not just the eight with
  // text.
  EditUntilInputEnds("C:\\Filme", 20, "");
  EXPECT_EQ(screen_test::Glyphs(kColumn, kRow, 20), FieldFor("C:\\Filme", 20));
  EXPECT_TRUE(screen_test::AllAttr(kColumn, kRow, 20, kProposalAttr));

  SetUp();
  EditUntilInputEnds("C:\\Filme", 20, "{Right}");
  EXPECT_EQ(screen_test::Glyphs(kColumn, kRow, 20), FieldFor("C:\\Filme", 20));
  EXPECT_TRUE(screen_test::AllAttr(kColumn, kRow, 20, kColorAttr));
  EXPECT_EQ(CursorPos(), 2);

  SetUp();
  EXPECT_EQ(Edit("C:\\Filme", 20, "D{Enter}"), "D");
  EXPECT_EQ(screen_test::Glyphs(kColumn, kRow, 20), FieldFor("D", 20));
  EXPECT_EQ(TextAttribute(), 0x0F) << "NormalColor after the edit";
}

TEST_F(LineEditor, FullFieldSwitchesToOverwriteWithTheBigCursor) {
  // Four characters leave one of the five cells free, so the normal cursor of 25 stays. The fifth
  // fills the field and brings the big cursor, and Backspace frees a cell and brings the normal
  // one back.
  EditUntilInputEnds("", 5, "abcd");
  EXPECT_EQ(Screen().cursorSize, 25);
  SetUp();
  EditUntilInputEnds("", 5, "abcde");
  EXPECT_EQ(Screen().cursorSize, BigCursorSize);
  SetUp();
  EditUntilInputEnds("", 5, "abcde{Back}");
  EXPECT_EQ(Screen().cursorSize, 25);
  // The switch to overwrite is temporary: a full field changes the cursor but not the user's
  // insert setting.
  EXPECT_TRUE(EditorMode.insert);
}

TEST_F(LineEditor, OneCellFieldKeepsTheNormalCursorInOverwrite) {
  EditorMode.insert = false;
  // A value other than the usual 25 proves that the size is taken from this setting.
  EditorMode.normalCursorSize = 12;
  EditUntilInputEnds("", 1, "");
  EXPECT_EQ(Screen().cursorSize, 12);
}

TEST_F(LineEditor, InsertKeyTogglesTheModeForLaterEditsAndTheIndicator) {
  SetCursorShape(40, true);
  // Ins counts as the first key, so the proposal stays although replace_ is on. X then overwrites
  // a.
  EXPECT_EQ(Edit("abc", 10, "{Ins}X{Enter}"), "Xbc");
  EXPECT_FALSE(EditorMode.insert);
  EXPECT_EQ(ScreenAttrAt(69, 1), 0x48) << "INS in the inactive colour 26";
  EXPECT_EQ(Screen().cursorSize, 40) << "the cursor shape is put back";
  replace_ = false;
  // Starts in the overwrite mode left by the previous edit: X replaces a, Ins turns insert back
  // on, and Y goes in before b, giving "XYbc".
  EXPECT_EQ(Edit("abc", 10, "X{Ins}Y{Enter}"), "XYbc");
  EXPECT_TRUE(EditorMode.insert);
  EXPECT_EQ(ScreenAttrAt(69, 1), 0x47) << "INS in AlertColor";
}

TEST_F(LineEditor, ExitKeysEndTheEditAndAreReported) {
  exitKeys_.set(13).set(27);
  EXPECT_EQ(Edit("abc", 10, "{End}d{Esc}"), "abcd");
  EXPECT_EQ(lastKey_, 27);
  exitKeys_.reset();
  // With an empty exit set Esc is dropped, and Enter still ends the edit.
  EXPECT_EQ(Edit("abc", 10, "{Esc}{Enter}"), "abc");
  EXPECT_EQ(lastKey_, 13);
  exitKeys_.set(72);  // the Up arrow as an exit key
  EXPECT_EQ(Edit("abc", 10, "{Up}"), "abc");
  EXPECT_EQ(lastKey_, 72);
}

// Long random key sequences: whatever is typed, the text stays within 80 characters,
// the cursor within the field, the screen outside the field untouched and the field
// showing the text.
TEST_F(LineEditor, RandomKeysKeepTheInvariants) {
  unsigned seed = 4711;
  // The fixed default makes normal runs repeatable. Every choice below draws from the same
  // generator, so adding, removing or moving a draw changes what a given seed produces.
  if (const char* s = std::getenv("VORLA_EDITOR_SEED")) seed = static_cast<unsigned>(std::atoll(s));
  std::printf("line editor random keys: seed %u (replay with VORLA_EDITOR_SEED)\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const char* named[] = {"Right", "Left",  "Home",  "End",   "Ins",   "Del", "ShiftDel", "CtrlDel",
                         "Back",  "CtrlZ", "CtrlD", "CtrlS", "CtrlH", "F1",  "Up",       "Esc"};
  const struct {
    uint8_t code, attr;
  } colors[] = {{4, 0x1E}, {13, 0x70}, {0, 0x0F}};
  const int widths[] = {1, 2, 5, 20, 79, 80};

  // Stops after the first failing round, so that its messages aren't buried under later ones.
  for (int round = 0; round < 1500 && !HasFailure(); ++round) {
    SetUp();
    // Gives the cells around the field a recognisable content, so that a stray write shows up. It
    // must follow SetUp, which resets the screen.
    screen_test::FillPattern();
    const bool insertAtStart = rng() % 2;
    EditorMode.insert = insertAtStart;
    replace_ = rng() % 2;
    if (rng() % 4 == 0) exitKeys_.set(27);
    // Half of the rounds pick from the edge widths, which an even draw from 1 to 80 would seldom
    // hit.
    const int width = rng() % 2 ? widths[rng() % 6] : 1 + static_cast<int>(rng() % 80);
    // Keeps the last cell within column 80: a width of 80 allows column 1 only, a width of 1
    // allows all 80 columns.
    const int column = 1 + static_cast<int>(rng() % static_cast<unsigned>(81 - width));
    // Rows 2 to 24 keep the field clear of the key indicators in row 1.
    const int row = 2 + static_cast<int>(rng() % 23);
    const auto& color = colors[rng() % 3];
    // Lengths run from 0 to 90, so some proposals exceed the 80 characters an edit may return.
    std::string proposal(rng() % 91, ' ');
    for (char& ch : proposal) ch = static_cast<char>(32 + rng() % 224);

    int toggles = 0;
    bool ended = false;  // by Esc as an exit key; later keys stay unread
    const int keys = static_cast<int>(rng() % 60);
    for (int i = 0; i < keys; ++i) {
      if (rng() % 2) {
        const unsigned pick = rng() % 226;  // 21, 32..255 (127 and 255 mean nothing)
        plat::mem::PushText(std::string(1, static_cast<char>(pick == 0 ? 21 : 31 + pick)));
      } else {
        const char* name = named[rng() % std::size(named)];
        if (std::string_view(name) == "Esc" && exitKeys_[27]) ended = true;
        // Ins counts only while the edit still runs; once Esc has ended it, later keys can't
        // change the mode.
        if (std::string_view(name) == "Ins" && !ended) ++toggles;
        key_script::PushNamed(name);
      }
    }
    key_script::Push("{Enter}");
    // Taken after the keys are queued and right before the edit, so any difference outside the
    // field comes from the edit.
    const plat::ScreenImage before = Screen();

    const EditResult edit = EditLineAt(proposal, Field(width, column, row, color.code));
    const std::string& result = edit.text;

    const std::string what = "round " + std::to_string(round);
    EXPECT_LE(result.size(), 80u) << what;
    EXPECT_TRUE(result.empty() || result.back() != ' ') << what;
    EXPECT_TRUE(edit.key == 13 || (edit.key == 27 && exitKeys_[27])) << what;
    // An odd number of toggles flips the mode: starting with insert on, three presses of Ins leave
    // it off.
    EXPECT_EQ(EditorMode.insert, insertAtStart != (toggles % 2 == 1)) << what;
    EXPECT_EQ(Screen().cursorRow + 1, row) << what;
    EXPECT_GE(Screen().cursorColumn + 1, column) << what;
    EXPECT_LE(Screen().cursorColumn + 1, column + width - 1) << what;
    EXPECT_EQ(Screen().cursorSize, 25) << what;
    EXPECT_EQ(screen_test::Glyphs(column, row, width), FieldFor(result, width)) << what;
    EXPECT_TRUE(screen_test::AllAttr(column, row, width, color.attr)) << what;
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        const bool inField = r == row && c >= column && c < column + width;
        // Keys with a scan code redraw the indicators from column 69 on, so these cells may change
        // during an edit.
        const bool indicators = r == 1 && c >= 69;
        if (!inField && !indicators && !(Screen().cells[r - 1][c - 1] == before.cells[r - 1][c - 1]))
          ADD_FAILURE() << what << ": cell " << c << "," << r << " outside the field changed";
      }
    }
  }
}

}  // namespace
