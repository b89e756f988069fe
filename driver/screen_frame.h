// screen_frame.h - the frame of the program's screen: the title bar with the program's
// name and version on row 1 and the status line on row 25.
#pragma once

#include <string_view>

#include "driver/version.h"

// Name block at the left of the title bar.
inline constexpr std::string_view TitleName = "FILMDB";
inline constexpr std::string_view ProgramTitle = "Vorla-SQL";
inline constexpr std::string_view VersionText = "V" VORLA_VERSION " " VORLA_VERSION_DATE;

// Closes every box, clears the screen and draws the title bar (empty text: the version).
void DrawTitleBar(std::string_view text);
// Blanks row 25 in the alert colour; window, cursor and colour stay.
void ClearStatusLine();
