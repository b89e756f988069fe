/*
 * Feeds program paths to DeriveProgramPaths and checks the globals it fills: the folder with its
 * closing backslash, the file name, the bare name and three file paths in that folder. Every row
 * overwrites the values of the row before, so no reset is needed.
 */
#include <gtest/gtest.h>

#include "settings/settings.h"

TEST(ProgramPaths, AreDerivedFromTheProgramFile) {
  struct Case {
    const char* program;
    const char* folder;
    const char* fileName;
    const char* bare;
  } cases[] = {
      {"C:\\Programme\\vorla-sql.exe", "C:\\Programme\\", "vorla-sql.exe", "vorla-sql"},
      {"C:\\usr\\bin\\vorla-sql", "C:\\usr\\bin\\", "vorla-sql", "vorla-sql"},
      {"D:\\x\\PROG.EXE", "D:\\x\\", "PROG.EXE", "PROG"},
      {"C:\\ver.1\\prog", "C:\\ver.1\\", "prog", "prog"},           // a dot in the folder is not an extension
      {"C:\\a\\prog.v2.exe", "C:\\a\\", "prog.v2.exe", "prog.v2"},  // the last dot counts
      {"C:\\a\\prog.html", "C:\\a\\", "prog.html", "prog."},        // the extension counts 4 characters
      {"C:\\a\\vorla-sql-nightly-build.exe", "C:\\a\\", "vorla-sql-nightly-build.exe", "vorla-sql-nightly-bu"},
      {"prog.exe", "", "prog.exe", "prog"},
  };
  for (const auto& c : cases) {
    DeriveProgramPaths(c.program);
    EXPECT_EQ(ProgramPath, c.program);
    EXPECT_EQ(ProgramFolder, c.folder) << c.program;
    // The 27 characters of "vorla-sql-nightly-build.exe" are cut to 20, "vorla-sql-nightly-bu",
    // and the bare name of that row is the same text. The settings file takes its name from it, so
    // it is shortened too.
    EXPECT_EQ(ProgramFileName, std::string(c.fileName).substr(0, 20)) << c.program;
    EXPECT_EQ(BareProgramName, c.bare) << c.program;
    EXPECT_EQ(SettingsPath, std::string(c.folder) + c.bare + ".INI") << c.program;
    EXPECT_EQ(ChooserStatePath, std::string(c.folder) + "DIR.$$$") << c.program;
    EXPECT_EQ(ProtocolPath, std::string(c.folder) + "Protokoll.TXT") << c.program;
  }
}
