// vorla-keylog - reads keys through the real console backend and the decoder and logs
// each as one line: its character code, or "0+n" for an extended code. F12 or the end
// of input ends it. Shows "Bereit." and the last key, so a driver knows it waits.
//
//   vorla-keylog FILE
#include <cstdio>
#include <string>

#include "console/console.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::FILE* log = std::fopen(argv[1], "w");
  if (!log) return 2;
  ConsoleInit();
  SetConsoleTitleText("Vorla-SQL Tastenprotokoll");
  SetTextAttribute(0x07);
  ClrScr();
  WriteAt("Bereit.", 1, 1, 7, 20);
  int count = 0;
  try {
    for (;;) {
      int scan = 0;
      int code = ReadKeyCode(scan);
      std::string text = std::to_string(code);
      if (code == 0) {
        code = ReadKeyCode(scan);
        text = "0+" + std::to_string(code);
      }
      std::fprintf(log, "%s\n", text.c_str());
      std::fflush(log);
      WriteAt("Taste " + std::to_string(++count) + ": " + text, 1, 2, 7, 40);
      if (text == "0+134") break;  // F12
    }
  } catch (const EndOfInput&) {
  }
  std::fclose(log);
  plat::ConsoleRestore();
  return 0;
}
