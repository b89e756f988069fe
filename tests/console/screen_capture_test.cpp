/*
 * Drives the screen capture with scripted keys and checks what it leaves behind: the file on disk,
 * the counter in memory and in the settings file, and the restored screen. Keys are queued first,
 * then ReadKeyFrom or EditLineAt is called and reads them, with the capture running inside that
 * call. A script that runs dry raises EndOfInput, which some tests use to freeze a prompt on the
 * screen and read it. The table tests call TearDown and SetUp for each case, so the cases share a
 * folder object but no files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../settings/temp_folder.h"
#include "base/text_file.h"
#include "console/console.h"
#include "driver/driver.h"
#include "key_script.h"
#include "screen_test_util.h"
#include "settings/settings.h"

namespace {

// The full 80 columns of the bottom line: M stands in column 23, so the number field starts in
// column 24, which the colour and cursor checks below rely on.
const std::string kPromptWithOne =
    " Bildschirm in Datei \"M1      .TXT\"                         <ESC> Abbruch       ";

// Codes must not be negative, as the cast to size_t would turn them into huge indexes.
KeySet Keys(std::initializer_list<int> codes) {
  KeySet set;
  for (int c : codes) set.set(static_cast<size_t>(c));
  return set;
}

// Each test runs in its own current folder (where capture files land) with its own
// settings file.
class ScreenCapture : public ::testing::Test {
 protected:
  // ResetScreen sets CaptureHook to null, so InitScreenCapture comes after it; the other way
  // round, a hook set there would be wiped.
  void SetUp() override {
    screen_test::ResetScreen();
    key_script::ResetSettings();
    InitScreenCapture();
    // Must be read before the switch below. A second SetUp without a TearDown in between would
    // save the temporary folder here and lose the original one.
    savedFolder_ = std::filesystem::current_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Host("")))
      std::filesystem::remove_all(entry.path());  // left by the previous table row
    std::filesystem::current_path(folder_.Host(""));
    SettingsPath = folder_.Path("VORLA.INI");
    // Writes the reset settings out now, so that SettingsLine finds a counter even in tests where
    // the capture is cancelled.
    WriteSettingsFile(SettingsPath);
    HandSettingsToConsole();
  }
  void TearDown() override {
    std::filesystem::current_path(savedFolder_);
    SettingsPath.clear();
  }

  // Shift+F10 while the program waits for Enter, then the capture's keys, then Enter.
  void CaptureAtKeyWait(std::string_view captureKeys) {
    // The last Enter belongs to the outer wait. If the capture took it as well, the wait would run
    // out of input; if the capture ended early, keys would be left in the script.
    key_script::Push("{ShiftF10}");
    key_script::Push(captureKeys);
    key_script::Push("{Enter}");
    EXPECT_EQ(ReadKeyFrom(Keys({13})), 13);
    EXPECT_TRUE(plat::mem::Script().empty()) << "every scripted key was read";
    EXPECT_EQ(OpenBoxCount(), 0);
  }

  // Gives the first line that starts with the counter's name, or an empty string if there is none.
  // An unreadable file also fails the test, so callers skip this when the settings file was never
  // written.
  std::string SettingsLine() const {
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadTextLines(SettingsPath, lines));
    for (const std::string& line : lines)
      if (line.rfind("PrintScreenNr", 0) == 0) return line;
    return "";
  }

  // The first letter keeps VORLA.INI out of the list. Directory order is unspecified, so callers
  // compare whole lists only when one name is expected, and otherwise just the count.
  std::vector<std::string> CaptureFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Host("")))
      if (entry.path().filename().string().front() == 'M')
        names.push_back(entry.path().filename().string());
    return names;
  }

  TempFolder folder_;
  std::filesystem::path savedFolder_;
};

// Rows of the picture: letters everywhere, a row of frame pieces and signs, a status line.
std::string DrawTestScreen() {
  // Returns what the first 14 characters of row 3 must become in the file: corners and the cross
  // turn into +, single lines into - and |, while double lines, the euro sign, the up arrow and
  // the shade turn into blanks. One glyph gives one byte, so the row stays 80 wide.
  screen_test::FillPattern();
  const char16_t row3[] = u"\u250C\u2500\u2500\u2510\u2502\u2550\u2551\u00E4\u25BA\u25C4"
                          u"\u20AC\u253C\u2191\u2592";
  for (int i = 0; row3[i] != 0; ++i) PutCharAt(1 + i, 3, row3[i], 0x1F);
  WriteAt("Statuszeile", 1, 25, 6, 80);
  // Drawn before the callers take their picture of the screen, or the indicators would later count
  // as a difference.
  ShowKeyStates();  // as every key wait leaves them
  return "+--+|  \xE4<> +  ";
}

TEST_F(ScreenCapture, FileHoldsTheScreenAsItWasAndTheCounterMovesOn) {
  const std::string row3Start = DrawTestScreen();
  // A copy, because the prompt is about to overwrite the bottom line of the live screen.
  const plat::ScreenImage before = Screen();

  CaptureAtKeyWait("{Enter}");

  std::string expected;
  // Cells count from 0, rows and columns here from 1. The plain cast is enough for the pattern's
  // ASCII letters; row 3 is patched with its converted start.
  for (int row = 1; row <= 25; ++row) {
    std::string line;
    for (int column = 1; column <= 80; ++column)
      line += static_cast<char>(before.cells[row - 1][column - 1].glyph);
    if (row == 3) line.replace(0, row3Start.size(), row3Start);
    expected += line + "\r\n";
  }
  const std::string file = folder_.Get("M1.TXT");
  // 25 rows of 80 characters plus CR LF: 25 * 82 = 2050. Row 25 therefore starts at 24 * 82 =
  // 1968.
  EXPECT_EQ(file.size(), 2050u);
  EXPECT_EQ(file, expected);
  EXPECT_EQ(file.substr(24 * 82, 13), "Statuszeile  ") << "the bottom line, not the prompt";
  EXPECT_EQ(Settings.PrintScreenNr, 2);
  EXPECT_EQ(SettingsLine(), "PrintScreenNr = 2");
  EXPECT_TRUE(screen_test::SameCells(before, Screen()));
  EXPECT_EQ(CaptureHotKey, ExtShiftF10) << "the hot key is on again";
}

// A numeric name n sets the counter to n + 1, so 15 gives 16, and 65535 + 1 wraps to 0 in 16 bits.
// A name that is no number leaves the counter at 1.
TEST_F(ScreenCapture, NumberFieldNamesTheFileAndSetsTheCounter) {
  struct Case {
    const char* what;
    const char* keys;
    const char* file;
    int counter;
  } cases[] = {
      {"the proposal", "", "M1.TXT", 2},
      {"typing replaces the proposal", "15", "M15.TXT", 16},
      {"blanks are removed", "1 5", "M15.TXT", 16},
      {"letters are upper-cased and leave the counter", "abc", "MABC.TXT", 1},
      {"an empty field leaves the counter", "{ShiftDel}", "M.TXT", 1},
      {"65535 wraps the counter to 0", "65535", "M65535.TXT", 0},
  };
  for (const Case& c : cases) {
    // The fixture has already been set up once, so even the first case has to tear down before it
    // sets up again.
    TearDown();
    SetUp();
    CaptureAtKeyWait(std::string(c.keys) + "{Enter}");
    EXPECT_EQ(CaptureFiles(), std::vector<std::string>{c.file}) << c.what;
    EXPECT_EQ(folder_.Get(c.file).size(), 2050u) << c.what;
    EXPECT_EQ(Settings.PrintScreenNr, c.counter) << c.what;
    EXPECT_EQ(SettingsLine(), "PrintScreenNr = " + std::to_string(c.counter)) << c.what;
  }
}

TEST_F(ScreenCapture, PromptOnTheBottomLineProposesTheCounter) {
  // No key follows the hot key, so the field finds the script empty and throws with the prompt
  // still drawn.
  key_script::Push("{ShiftF10}");
  EXPECT_THROW(ReadKeyFrom(Keys({13})), EndOfInput);  // stops inside the number field
  EXPECT_EQ(ReadScreenLine(1, 80, 25), kPromptWithOne);
  EXPECT_EQ(ScreenAttrAt(1, 25), 0x47);
  EXPECT_EQ(ScreenAttrAt(24, 25), 0x1B) << "the proposal in colour 5";
  EXPECT_EQ(Screen().cursorColumn + 1, 24);
}

// In the first case Enter accepts 1, n refuses the overwrite, and the 2 is appended to the kept 1:
// the file is M21.TXT and the counter 22.
TEST_F(ScreenCapture, ExistingFileIsOverwrittenOnlyAfterYes) {
  struct Case {
    const char* what;
    const char* keys;
    const char* newFile;  // nullptr: none
    std::string m1;       // M1.TXT afterwards: "old" or the new capture's size
    int counter;
  } cases[] = {
      {"N goes back to the field, whose text the first key no longer replaces",
       "{Enter}n2{Enter}", "M21.TXT", "old", 22},
      {"Esc at the question goes back too, Esc in the field cancels", "{Enter}{Esc}{Esc}", nullptr,
       "old", 1},
      {"Enter at the question is no", "{Enter}{Enter}{Esc}", nullptr, "old", 1},
      {"Y overwrites", "{Enter}y", "M1.TXT", "new", 2},
      {"J overwrites", "{Enter}J", "M1.TXT", "new", 2},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    folder_.Put("M1.TXT", "old");
    CaptureAtKeyWait(c.keys);
    const std::string m1 = folder_.Get("M1.TXT");
    // Reduces the content to the two words of the table; the size check below proves that a new
    // M1.TXT is a full capture.
    EXPECT_EQ(m1 == "old" ? "old" : "new", c.m1) << c.what;
    if (c.newFile) {
      EXPECT_EQ(folder_.Get(c.newFile).size(), 2050u) << c.what;
    }
    EXPECT_EQ(CaptureFiles().size(), c.newFile && std::string(c.newFile) != "M1.TXT" ? 2u : 1u)
        << c.what;
    EXPECT_EQ(Settings.PrintScreenNr, c.counter) << c.what;
    EXPECT_EQ(SettingsLine(), "PrintScreenNr = " + std::to_string(c.counter)) << c.what;
  }
}

TEST_F(ScreenCapture, QuestionSitsLeftOfColumn57) {
  folder_.Put("M1.TXT", "old");
  key_script::Push("{ShiftF10}{Enter}");
  EXPECT_THROW(ReadKeyFrom(Keys({13})), EndOfInput);  // stops at the question
  // The literal is split because b and e are hex digits and would be read as part of the \xFC
  // escape. The text is 19 characters, columns 39 to 57, with the cursor on its last blank.
  EXPECT_EQ(ReadScreenLine(39, 57, 25), "\xFC" "berschreiben J/N  ");
  EXPECT_EQ(Screen().cursorColumn + 1, 57);
}

TEST_F(ScreenCapture, HotKeyIsOffWhileTheCaptureAsks) {
  folder_.Put("M1.TXT", "old");
  // Presses the hot key once in the number field and once at the question. A nested capture would
  // eat keys meant for the outer one and change the file name or the counter.
  CaptureAtKeyWait("{ShiftF10}{CtrlDel}{Enter}{ShiftF10}{CtrlDel}y");
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{"M1.TXT"});
  EXPECT_EQ(folder_.Get("M1.TXT").size(), 2050u);
  EXPECT_EQ(Settings.PrintScreenNr, 2);
}

TEST_F(ScreenCapture, EscInTheFieldWritesNothing) {
  CaptureAtKeyWait("15{Esc}");
  EXPECT_TRUE(CaptureFiles().empty());
  EXPECT_EQ(Settings.PrintScreenNr, 1);
  EXPECT_EQ(SettingsLine(), "PrintScreenNr = 1");
}

TEST_F(ScreenCapture, RunsFromInsideAnEditWhichThenGoesOn) {
  struct Case {
    const char* what;
    const char* keys;
    std::string result;
    bool fileWritten;
  } cases[] = {
      {"Enter in the capture does not end the edit", "ab{ShiftF10}{Enter}c{Enter}", "abc", true},
      {"Esc in the capture does not end the edit", "ab{ShiftF10}{Esc}c{Enter}", "abc", false},
      {"Ctrl+Z still knows the proposal", "ab{ShiftF10}{Enter}{CtrlZ}{Enter}", "C:\\Filme", true},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // With replaceOnFirstKey set, "ab" replaces the proposal before the capture starts, so the
    // last case shows that the undo text outlives the capture.
    key_script::Push(c.keys);
    const EditResult edit = EditLineAt(
        "C:\\Filme", {.column = 5, .row = 10, .color = 4, .width = 20, .exitKeys = Keys({13, 27}),
                       .replaceOnFirstKey = true});
    EXPECT_EQ(edit.text, c.result) << c.what;
    EXPECT_EQ(edit.key, 13) << c.what;
    EXPECT_TRUE(plat::mem::Script().empty()) << c.what;
    EXPECT_EQ(screen_test::Glyphs(1, 25, 80), std::u16string(80, u' ')) << c.what;
    if (c.fileWritten) {
      const std::string file = folder_.Get("M1.TXT");
      // Must stop the test on a short file, since substr throws when its start lies past the end.
      ASSERT_EQ(file.size(), 2050u) << c.what;
      // Row 10 starts at 9 * 82. Four blanks come before the field in column 5, then its 20 cells
      // with "ab" in front: 24 characters.
      EXPECT_EQ(file.substr(9 * 82, 24), "    ab                  ") << c.what;
    } else {
      EXPECT_TRUE(CaptureFiles().empty()) << c.what;
    }
  }
}

TEST_F(ScreenCapture, FailedWritesAreReportedAndTheInputGoesOn) {
  struct Case {
    const char* what;
    bool blockCaptureFile;
    bool blockSettings;
    int counterInFile;  // 0: the settings file is not there to read
  } cases[] = {
      {"the capture file cannot be created", true, false, 2},
      {"the settings file cannot be written", false, true, 0},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // A folder of that name counts as existing, so the question appears first, and only after Y
    // does the creation fail. The counter moves on to 2 all the same.
    if (c.blockCaptureFile) std::filesystem::create_directory(folder_.Host("M1.TXT"));
    if (c.blockSettings) SettingsPath = folder_.Path("fehlt\\VORLA.INI");
    DrawTestScreen();
    const plat::ScreenImage before = Screen();
    // Shift+F10, Enter (and Y to overwrite the folder's name), Enter for the message box.
    key_script::Push(c.blockCaptureFile ? "ab{ShiftF10}{Enter}y{Enter}c{Enter}"
                                        : "ab{ShiftF10}{Enter}{Enter}c{Enter}");
    EXPECT_EQ(EditLineAt("", {.column = 5, .row = 10, .color = 4, .width = 20,
                              .exitKeys = Keys({13, 27}), .replaceOnFirstKey = false})
                  .text,
              "abc")
        << c.what;
    EXPECT_TRUE(plat::mem::Script().empty()) << c.what << ": the message box took its Enter";
    EXPECT_EQ(OpenBoxCount(), 0) << c.what;
    EXPECT_EQ(CaptureHotKey, ExtShiftF10) << c.what;
    EXPECT_EQ(Settings.PrintScreenNr, 2) << c.what;
    if (c.counterInFile) {
      EXPECT_EQ(SettingsLine(), "PrintScreenNr = 2") << c.what;
    }
    if (!c.blockCaptureFile) {
      EXPECT_EQ(folder_.Get("M1.TXT").size(), 2050u) << c.what;
    }
    // Everything the prompt, the question and the message box covered must be back, so every cell
    // outside the two skipped areas is compared.
    for (int row = 1; row <= 25; ++row) {
      if (row == 10) continue;  // the edited field
      for (int column = 1; column <= 80; ++column) {
        if (row == 1 && column >= 69) continue;  // key-state indicators
        EXPECT_EQ(Screen().cells[row - 1][column - 1], before.cells[row - 1][column - 1])
            << c.what << " at " << column << "," << row;
      }
    }
  }
}

// Uses no fixture, so it resets the screen itself. Ranges are cut to columns 1 to 80: 79 to 200
// leaves two blanks, 0 to 3 leaves "Zei", and a reversed range or a row past 25 gives an empty
// string.
TEST(ReadScreenLine, ColumnsOutsideTheScreenGiveNothingOrAreCut) {
  screen_test::ResetScreen();
  WriteAt("Zeile", 1, 1, 0, 0);
  EXPECT_EQ(ReadScreenLine(5, 4, 1), "");
  EXPECT_EQ(ReadScreenLine(1, 80, 26), "");
  EXPECT_EQ(ReadScreenLine(81, 90, 1), "");
  EXPECT_EQ(ReadScreenLine(1, 5, 1), "Zeile");
  EXPECT_EQ(ReadScreenLine(79, 200, 1), "  ");
  EXPECT_EQ(ReadScreenLine(0, 3, 1), "Zei");
}

}  // namespace
