// screen_capture.cpp - Shift+F10 at any key wait: the whole screen as a numbered text
// file "M<number>.TXT" in the current folder, and the number counted on for the next one.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "base/path_helpers.h"
#include "base/short_text.h"
#include "base/text_file.h"
#include "base/texts.h"
#include "console/console.h"

namespace {

constexpr int kNumberColumn = 24;
constexpr int kNumberWidth = 7;
constexpr size_t kNumberMax = 8;
constexpr uint8_t kNumberColor = ColorYellowOnBlue;

uint16_t gNextNumber = 1;
std::function<void(uint16_t)> gKeepNextNumber;

constexpr int kQuestionRight = 57;

char CaptureByte(char16_t ch) {
  if (ch <= 0xFF) return static_cast<char>(ch);
  switch (ch) {
    case u'\u2500': return '-';
    case u'\u2502': return '|';
    case u'\u250C': case u'\u2510': case u'\u2514': case u'\u2518': case u'\u251C':
    case u'\u2524': case u'\u252C': case u'\u2534': case u'\u253C':
      return '+';
    case u'\u25BA': return '<';  // the sign pointing the other way
    case u'\u25C4': return '>';
    default: return ' ';
  }
}

// Asks on the bottom line for the number; false after Esc.
bool AskCaptureNumber(std::string& number) {
  OpenBox(1, 25, 80, 25, "", "", AlertColor, false, false, 0);
  WriteAt(Text(Tx::CapturePrompt), 1, 1, AlertColor, 0);
  std::string text = IntToShort(gNextNumber);
  EditOptions field{.column = kNumberColumn, .row = 1, .color = kNumberColor,
                    .width = kNumberWidth, .exitKeys = KeysOf({KeyEsc}),
                    .replaceOnFirstKey = true};
  bool yes = false;
  while (!yes) {
    const EditResult edit = EditLineAt(text, field);
    text = edit.text.substr(0, kNumberMax);
    if (edit.key == KeyEsc) break;
    text = UpperShort(RemoveBlanks(text)).substr(0, kNumberMax);
    WriteAt(text, kNumberColumn, 1, AlertColor, kNumberWidth);
    number = text;
    yes = !PathExists("M" + number + ".TXT") ||
          AskYesNo(Text(Tx::OverwriteQuestion), kQuestionRight, 25, AlertColor);
    // The remembered text is offered again as it is.
    field.replaceOnFirstKey = false;
  }
  CloseBox();
  return yes;
}

void WriteCaptureFile(const std::string& path) {
  TextFile file;
  file.Open(path, TextFile::Mode::Create);
  for (int row = 1; row <= plat::kScreenRows; ++row)
    file.WriteLine(ReadScreenLine(1, plat::kScreenColumns, row));
  file.Close();
}

void ReportFailure(const IoError& e) {
  // The capture is a side trip: the interrupted input goes on, the user is told why
  // nothing (or no new counter) was saved.
  std::string name = e.path.substr(e.path.find_last_of("\\/:") + 1);
  std::string message = Text(Tx::NotWritten, {name.substr(0, 40)});
  const int left = std::max(1, (plat::kScreenColumns - std::max<int>(20, message.size()) - 4) / 2);
  ShowMessageBox(left, 10, message);
}

}  // namespace

void InitScreenCapture() { CaptureHook = CaptureScreen; }

void SetCaptureNumbering(uint16_t next, std::function<void(uint16_t)> keep) {
  gNextNumber = next;
  gKeepNextNumber = std::move(keep);
}

void CaptureScreen() {
  ScreenState state;
  SaveScreenState(state);
  std::string number;
  const bool confirmed = AskCaptureNumber(number);
  RestoreScreenState(state);
  if (!confirmed) return;

  int32_t value = 0;
  if (ParseWholeNumber(number, value)) {
    gNextNumber = static_cast<uint16_t>(static_cast<uint32_t>(value) + 1u);
    try {
      if (gKeepNextNumber) gKeepNextNumber(gNextNumber);
    } catch (const IoError& e) {
      // A lost counter must not cost the capture itself.
      ReportFailure(e);
    }
  }
  try {
    WriteCaptureFile("M" + number + ".TXT");
  } catch (const IoError& e) {
    ReportFailure(e);
  }
}

std::string ReadScreenLine(int firstColumn, int lastColumn, int row) {
  if (firstColumn > lastColumn || firstColumn > plat::kScreenColumns ||
      row > plat::kScreenRows || row < 1)
    return "";
  firstColumn = std::max(firstColumn, 1);
  lastColumn = std::min(lastColumn, plat::kScreenColumns);
  std::string line;
  for (int column = firstColumn; column <= lastColumn; ++column)
    line += CaptureByte(ScreenCharAt(column, row));
  return line;
}
