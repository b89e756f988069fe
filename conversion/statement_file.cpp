// STMT.TXT and StatementList: one conversion's SQL, written for the user and kept for
// the loader.
#include "console/console.h"
#include "conversion/conversion.h"
#include "settings/settings.h"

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
