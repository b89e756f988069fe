// program_paths.cpp - the paths the program derives from its own program file.
#include "settings/settings.h"

#include <algorithm>

// Cuts the program file's path at its last backslash and last dot, and keeps the pieces and three
// file paths built from them in globals, empty until then.
std::string ProgramPath;
std::string ProgramFolder;
std::string ProgramFileName;
std::string BareProgramName;
std::string SettingsPath;
std::string ChooserStatePath;
std::string ProtocolPath;

namespace {

constexpr size_t kNameLimit = 20;
constexpr size_t kExtensionLimit = 4;

}  // namespace

void DeriveProgramPaths(std::string_view programPath) {
  ProgramPath = std::string(programPath);
  const size_t slash = programPath.find_last_of('\\');
  // Without a backslash the folder stays empty and the paths below are relative.
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  ProgramFolder = std::string(programPath.substr(0, nameStart));
  ProgramFileName = std::string(programPath.substr(nameStart, kNameLimit));

  const size_t dot = ProgramFileName.find_last_of('.');
  // Counts the dot: "TOOL.EXE" gives 8 - 4 = 4, leaving "TOOL".
  const size_t extensionLength =
      dot == std::string::npos ? 0 : std::min(ProgramFileName.size() - dot, kExtensionLimit);
  BareProgramName = ProgramFileName.substr(0, std::min(ProgramFileName.size() - extensionLength, kNameLimit));

  // A renamed copy gets its own settings file but shares the other two.
  SettingsPath = ProgramFolder + BareProgramName + ".INI";
  ChooserStatePath = ProgramFolder + "DIR.$$$";
  ProtocolPath = ProgramFolder + "Protokoll.TXT";
}
