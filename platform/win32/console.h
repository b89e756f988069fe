// console.h - what the Win32 presenter and keyboard share.
#pragma once

namespace plat::win {

// Ctrl+C and Ctrl+Break never end the program; idempotent.
void InstallControlHandler();
// The console input mode as it was before the program changed it.
void RestoreInputMode();

}  // namespace plat::win
