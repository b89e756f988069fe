// vorla-keytest - shows a framed box on the real terminal and the key codes it reads,
// for the tmux test of the terminal presenter and input. Not shipped.
//
//   vorla-keytest [--log FILE] [--no-exit-key]
// Every key goes to FILE as one line: the character code, or "0+n" for an extended
// code. F12 ends the program unless --no-exit-key; end of input always does.
#include <fstream>
#include <string>

#include "console/console.h"

namespace {

// One key: its code, or "0+n" for an extended key.
std::string NextKey() {
  int scan = 0;
  const int code = ReadKeyCode(scan);
  if (code != 0) return std::to_string(code);
  return "0+" + std::to_string(ReadKeyCode(scan));
}

}  // namespace

int main(int argc, char** argv) {
  std::ofstream log;
  bool exitKey = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--log" && i + 1 < argc) log.open(argv[++i]);
    if (arg == "--no-exit-key") exitKey = false;
  }

  ConsoleInit();
  SetProcessedInput(false);
  SetConsoleTitleText("Vorla-SQL Tastentest");
  SetTextAttribute(0x07);
  ClrScr();
  WriteAt(" Vorla-SQL  Tastentest f\xFCr das Terminal", 1, 1, TitleColor, 80);
  OpenBox(10, 5, 70, 19, " Tasten ", " F12 = Ende ", ColorLightCyanOnBlue, true, true, 1);
  WriteAt("Bereit.", 2, 1, ColorLightCyanOnBlue, 20);

  int count = 0;
  try {
    for (;;) {
      const std::string key = NextKey();
      if (log.is_open()) log << key << std::endl;
      ++count;
      WriteAt("Taste " + std::to_string(count) + ": " + key, 2, 2 + count % 11,
              ColorLightCyanOnBlue, 30);
      if (exitKey && key == "0+" + std::to_string(ExtF12)) break;
    }
  } catch (const EndOfInput&) {
    // The input ended: a normal end for this program.
  }
  plat::ConsoleRestore();
  return 0;
}
