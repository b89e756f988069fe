// STMT.TXT and StatementList: one conversion's SQL, written for the user and kept for
// the loader; and the start path check of the dialogue.
#include "chooser/path_helpers.h"
#include "console/console.h"
#include "conversion/conversion.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "settings/short_text.h"

std::vector<MovieRow> StatementList;
std::string StatementFilePath;
TextFile StatementFile;

bool BuildStatementList(std::string_view startPath) {
  ScanFolderTree(startPath);
  StatementFilePath = ProgramFolder + "STMT.TXT";
  if (!StatementFile.TryOpen(StatementFilePath, TextFile::Mode::Create)) {
    WriteAt(" Fehler beim Anlegen der SQL-Liste ", 1, 18, AlertColor, 0);
    return true;
  }
  try {
    StatementFile.WriteLine("DROP TABLE IF EXISTS " + Settings.Table + ";");
    StatementFile.WriteLine("BEGIN TRANSACTION RESTOREPOINT;");
    StatementFile.WriteLine("CREATE TABLE IF NOT EXISTS " + Settings.Table +
                            " (HashCode TEXT,Genre TEXT,Year TEXT,Rating TEXT,Folder "
                            "TEXT,Timestamp TEXT);");
    StatementList.reserve(StatementList.size() + XmlFileList.size());
    for (size_t i = 0; i < XmlFileList.size(); ++i)
      ExtractMovieRecord(startPath, XmlFileList[i], XmlFileTimes[i]);
    StatementFile.WriteLine("COMMIT TRANSACTION;");
    // A full disk must show up here, not as a cut-off file reported as written.
    StatementFile.Flush();
  } catch (...) {
    StatementFile.CloseQuietly();
    throw;
  }
  // Everything is on disk; what the close itself reports changes nothing.
  StatementFile.CloseQuietly();
  return false;
}

bool CheckStartPath(std::string& startPath) {
  if (startPath.empty() || startPath.find_first_of("*?") != std::string::npos) return false;
  if (startPath.size() <= 3 && startPath.size() >= 2 && startPath[1] == ':') {
    char letter = startPath[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    startPath = std::string(1, letter) + ":\\";
    return DriveSet[static_cast<unsigned char>(letter)];
  }
  std::string entryCopy = startPath;
  if (startPath.back() == '\\') startPath.pop_back();
  plat::DirEntry entry;
  if (!plat::FindEntry(startPath, entry)) return false;
  const std::string& name = entry.name;
  size_t i = UpperShort(entryCopy).find(UpperShort(name));
  if (i != std::string::npos && !name.empty()) {
    entryCopy.replace(i, std::min(name.size(), entryCopy.size() - i), name);
    startPath = entryCopy;
  }
  return true;
}
