// screen_frame.cpp - the title bar and the status line.
#include "driver/screen_frame.h"

#include <string>

#include "console/console.h"

namespace {

// Draws the frame rows: DrawTitleBar resets boxes, window and screen, fills row 1 as a name block
// and a text block, then has ClearStatusLine blank row 25.
constexpr uint8_t kBarColor = ColorYellowOnBlue;
constexpr uint8_t kNameColor = ColorLightCyanOnBlue;

}  // namespace

void ClearStatusLine() {
  ScreenState state;
  SaveScreenState(state);
  SetColorCode(AlertColor);
  GotoXY(1, 25);
  ClrEol();
  SetColorCode(NormalColor);
  RestoreScreenState(state);
}

void DrawTitleBar(std::string_view text) {
  text = text.substr(0, 80);
  CloseBoxesDownTo(0);
  SetWindow(1, 1, 80, 25);
  SetColorCode(NormalColor);
  ClrScr();
  SetColorCode(kBarColor);
  GotoXY(1, 1);
  ClrEol();
  const int n = static_cast<int>(TitleName.size());
  std::string name(1, ' ');
  name.append(TitleName);
  WriteAt(name.substr(0, 13), 1, 1, kNameColor, n + 2);
  // With the six-character TitleName, the name block takes columns 1 to 8 and this text, cut to 53
  // characters, starts at column 9.
  std::string bar(text.substr(0, 59 - n));
  if (text.empty()) bar.append("  [").append(VersionText).append("]");
  WriteAt(bar, n + 3, 1, kBarColor, 77 - n);
  ShowKeyStates();
  ClearStatusLine();
}
