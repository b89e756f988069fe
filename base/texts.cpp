// texts.cpp - the tables of texts, German and English, and the chosen language.
#include "base/texts.h"

#include <iterator>

namespace {

// One row of a language table. The place in the table already decides which text is found; the id
// is stored beside it so that OnePerText can prove at build time that place and id agree. TextIn
// then needs no search, just an index.
struct Entry {
  // Must equal the row's own index. A new text therefore goes to the same place in Tx, in the
  // German table and in the English one.
  Tx id;
  // Windows-1252 bytes with "{1}" to "{9}" as places for parts. It views a string literal, so it
  // stays valid for the whole run. A hex escape takes in every hex digit that follows it, which is
  // why a literal is split after "\xFC" when the next letter is b or e, as in "\xFC"
  // "berschreiben"; joined up, the escape would swallow the "be" and no longer mean one byte.
  std::string_view text;
};

// clang-format off
constexpr Entry kGerman[] = {
    {Tx::IniUnreadableReason, "nicht lesbar"},
    {Tx::IniUnreadableHead, "               Die INI ist nicht lesbar:"},
    {Tx::IniUnreadableStop, "INI nicht lesbar: {1}: {2}"},
    {Tx::IniNoSectionHead, "               Die INI hat keinen Abschnitt [Programm]:"},
    {Tx::IniNoSectionStop, "INI ohne Abschnitt [Programm]: {1}"},
    {Tx::ZieldbMissing, "Zieldb fehlt"},
    {Tx::ZieldbInvalid, "Zieldb ung\xFCltig"},
    {Tx::CharacterZero, "(Zeichen 0)"},
    {Tx::ZieldbInStartPath, "Zieldb: {1} im StartPfad"},
    {Tx::TableMissing, "Table fehlt"},
    {Tx::TableInvalid, "Table ung\xFCltig: {1}"},
    {Tx::TableIn, "Table in {1}:  {2}"},
    {Tx::TargetsMustBeSetHead, "               Zieldb und Table m\xFCssen in der INI"},
    {Tx::TargetsMustBeSetTail, "                           gesetzt sein!"},
    {Tx::TargetsMustBeValidTail, "        g\xFCltig gesetzt sein! (Table: nur Buchstaben, Ziffern und _)"},

    {Tx::EscEnd, "<ESC> Ende"},
    {Tx::StartPathLabel, "Such-StartPfad (Quelle) (* f\xFCr Wahl):"},
    {Tx::PathNotFound, "Pfad nicht gefunden"},
    {Tx::ConvertedAutomatically, "Automatisch konvertiert"},
    {Tx::ToEndProgram, "F\xFCr Programmende "},
    {Tx::LabelFolders, "Verzeichnisse:"},
    {Tx::LabelXmlFiles, "XML-Dateien:  "},
    {Tx::LabelEmptyXml, "Leere XML:    "},
    {Tx::LabelEmptyDirs, "Leere Dir:    "},
    {Tx::CountFolders, "Verzeichnisse"},
    {Tx::CountXmlFiles, "XML-Dateien"},
    {Tx::CountEmptyXml, "leere XML"},
    {Tx::CountEmptyDirs, "leere Dir"},
    {Tx::CountNfoOnly, "Dir nur mit NFO (NFO lesen = TRUE liest sie)"},
    {Tx::StatementListFailed, "Fehler beim Anlegen der SQL-Liste"},
    {Tx::Writing, "Schreibe {1}"},
    {Tx::NoErrorsRow, "Fehlerfrei :)"},
    {Tx::MadeWithoutErrors, "{1} fehlerfrei erzeugt"},
    {Tx::NoErrors, "fehlerfrei"},
    {Tx::ErrorInLineRow, "Fehler in ZlNr: {1}"},
    {Tx::ErrorInLine, "Fehler in ZlNr {1}: {2}"},
    {Tx::ErrorMaking, "Fehler beim Erzeugen von {1}"},
    {Tx::ErrorAtLine, "Fehler: {1}, ZlNr {2}"},
    {Tx::FailingLine, "Fehler-Zeile: {1}"},
    {Tx::StatementsIn, "SQL-Statements in {1}"},
    {Tx::EmptyXmlDirsIn, "Leere XML/Dir in {1}"},
    {Tx::ProtocolMadeAnew, "(Neu angelegt)"},
    {Tx::ProtocolAppended, "(Angeh\xE4ngt an vorhandenes Protokoll)"},

    {Tx::Unchanged, "{1} nicht ver\xE4ndert"},
    {Tx::CommitHanded, "{1}: Speichern begonnen, alte oder neue Tabelle"},
    {Tx::ConversionStopped, "Konvertierung abgebrochen, {1}"},
    {Tx::IoErrorAt, "Ein-/Ausgabefehler bei {1}: {2}"},
    {Tx::NoXmlFileFound, "Keine XML-Datei gefunden"},
    {Tx::NoXmlFileIn, "in {1}"},
    {Tx::CancelledHead, "Konvertierung mit <ESC> abgebrochen"},
    {Tx::CancelledLine, "Abgebrochen mit <ESC>: {1}: {2}"},
    {Tx::TimedOutHead, "Konvertierung abgebrochen (VORLASQL_SHARE_TIMEOUT)"},
    {Tx::TimedOutLine, "Abgebrochen nach VORLASQL_SHARE_TIMEOUT: {1}: {2}"},
    {Tx::NoAnswerNotice, "Keine Antwort vom Laufwerk seit {1} s  -  <ESC> bricht die Konvertierung ab"},

    {Tx::ChangeCounts, "{1} neu, {2} entfernt, {3} ge\xE4ndert"},
    {Tx::ChangeAdded, "Neu: {1}"},
    {Tx::ChangeRemoved, "Entfernt: {1}"},
    {Tx::ChangeChanged, "Ge\xE4ndert: {1} - {2}"},
    {Tx::WouldBeRemoved, "W\xFCrde entfernt: {1}"},
    {Tx::CatalogueMadeAnew, "Katalog neu angelegt mit {1} Filmen"},
    {Tx::OtherShapeTable, "Tabelle {1} hat andere Spalten als der Katalog: gilt als keine vorherige Tabelle"},
    {Tx::ShrinkCount, "{1} von {2} Filmen w\xFCrden entfernt"},
    {Tx::ShrinkQuestion, "Katalog trotzdem schreiben?"},
    {Tx::DryRunOutcome, "Probelauf, {1}"},
    {Tx::StopQuestion, "Konvertierung abbrechen?"},
    {Tx::StoppedAfter, "nach {1} s"},
    {Tx::ProgressFound, "Gefunden"},
    {Tx::ProgressRead, "Gelesen"},
    {Tx::ProgressOf, "{1}: {2} von {3} XML-Dateien ({4} %), {5} s, noch etwa {6} s"},
    {Tx::ProgressCount, "{1}: {2} XML-Dateien, {3} s"},

    {Tx::EmptyXmlLine, "\"Leere XML\":  {1}"},
    {Tx::LargeXmlLine, "\"Gro\xDF" "e XML\", nur der Anfang gelesen:  {1}"},
    {Tx::XmlUnreadableLine, "XML nicht lesbar: {1} - {2}"},
    {Tx::DirWithoutXmlLine, "Dir ohne XML: {1}"},
    {Tx::DirUnreadableLine, "Dir nicht lesbar: {1} - {2}"},
    {Tx::NfoHintLine, "{1} Filmordner mit .nfo-Datei, aber ohne XML: NFO lesen = TRUE in der INI liest sie"},
    {Tx::StartPathUnreachable, "StartPfad {1} nicht mehr erreichbar: {2}"},
    {Tx::StartPathReplaced, "StartPfad {1} ist nicht mehr derselbe Ordner (Freigabe getrennt?)"},
    {Tx::NoAnswerFor, "keine Antwort seit {1} s"},
    {Tx::MoreThanOneStatement, "SQLite Error 1 - mehr als eine Anweisung in der Zeile"},
    {Tx::LoadCancelled, "SQLite Error 9 - abgebrochen"},
    {Tx::LoadErrorLine, "ZlNr={1} Fehler: {2}"},

    {Tx::EndedBySignal, "Programm beendet durch Signal "},
    {Tx::ListProgramPath, "ProgrammPfad: {1}"},
    {Tx::ListProtocol, "Protokoll: {1} \xDC" "berschrieben={2}"},
    {Tx::MultipleCallStop, "Abbruch wg. Mehrfachaufruf"},
    {Tx::MultipleCallBox, "Abruch wg. Mehrfachaufruf / Termination by reason of multiple call"},
    {Tx::IoError, "Ein-/Ausgabefehler"},
    {Tx::ProgramStopped, "Programm abgebrochen"},
    {Tx::IoErrorFile, "  Datei: "},
    {Tx::IoErrorReason, "  Grund: "},
    {Tx::Abort, "Abbruch"},
    {Tx::InputEndedFirst, "Eingabe beendet vor einer Konvertierung"},
    {Tx::OutputNotWritable, "Standardausgabe nicht schreibbar"},

    {Tx::PressEnter, "Weiter mit <Enter> "},
    {Tx::YesNo, " J/N"},
    {Tx::CapturePrompt, " Bildschirm in Datei \"M       .TXT\"                         <ESC> Abbruch"},
    {Tx::OverwriteQuestion, "\xFC" "berschreiben"},
    {Tx::NotWritten, "Nicht geschrieben: {1}"},
    {Tx::ChooserToParent, "<Enter> Zum \xFC" "bergeordneten Verzeichnis  "},
    {Tx::ChooserToSubfolder, "<Enter> Zum Unterverzeichnis            "},
    {Tx::ChooserToDrive, "<Enter> Zum Laufwerk (Root)             "},
    {Tx::ChooserPick, "<F2> StartPfad-Wahl"},
    {Tx::MediumNotChecked, "<Nicht auf eingelegtes Medium \xFC" "berpr\xFC" "ft>"},
    {Tx::GigabytesTotalFree, "{1} GB gesamt, {2} GB frei"},
    {Tx::DriveRemovable, "DiskLw"},
    {Tx::DriveFixed, "Platte"},
    {Tx::DriveNetwork, "NetzLw"},
    {Tx::DriveCdRom, "CD-ROM"},
    {Tx::DriveRam, "RAM Lw"},

    {Tx::UnknownArgument, "unbekanntes Argument"},
    {Tx::ExtraArgument, "\xFC" "berz\xE4hliges Argument"},
    {Tx::UsageHint, "(Hilfe: vorla-sql --help)"},
    {Tx::HelpTitle, "Vorla-SQL {1} - baut den Filmkatalog eines Mediaplayers neu auf.\n\n"},
    {Tx::HelpCallWindows, "Aufruf: vorla-sql.exe [/? | --help | --version | --dry-run]\n\n"},
    {Tx::HelpCallPosix, "Aufruf: vorla-sql [--help | --version | --dry-run]\n\n"},
    {Tx::HelpBody,
     "Das Programm durchsucht einen Ordnerbaum mit einem Ordner je Film, liest die\n"
     "XML-Datei jedes Films (Genres, Bewertung, Jahr), schreibt die Befehle nach\n"
     "STMT.TXT und baut damit die Tabelle der SQLite-Datenbank des Players neu auf.\n"
     "Ohne Argument startet es im Textmodus (80\xD7" "25 Zeichen).\n\n"
     "Es h\xE4lt seine Einstellungen in vorla-sql.INI und seine Laufdateien (Liste.txt,\n"
     "Protokoll.TXT, STMT.TXT, DIR.$$$) neben sich, im eigenen Ordner; der erste\n"
     "Start legt vorla-sql.INI an. Dort einzutragen:\n"
     "  Zieldb    = Dateiname der Datenbank im Filmordner, z. B. katalog.db\n"
     "  Table     = Tabelle, z. B. MovieData\n"},
    {Tx::HelpQuelleWindows, "  Quelle    = Filmordner, z. B. \"D:\\Filme\\\"\n"},
    {Tx::HelpQuellePosix, "  Quelle    = Filmordner, z. B. \"C:\\home\\anna\\Filme\\\"\n"},
    {Tx::HelpAutoStart, "  AutoStart = TRUE: Quelle gleich konvertieren, ohne R\xFC" "ckfrage\n"},
    {Tx::HelpUnattendedWindows, "Mit AutoStart und Eingabe aus NUL l\xE4uft es unbeaufsichtigt.\n\n"},
    {Tx::HelpUnattendedPosix, "Mit AutoStart und Eingabe aus /dev/null l\xE4uft es unbeaufsichtigt.\n\n"},
    {Tx::HelpDrives,
     "Laufwerke: C: ist das Wurzelverzeichnis /, weitere setzt die Umgebung:\n"
     "  VORLASQL_DRIVES=\"M=/mnt/filme;N=/media/nas\"\n\n"},
    {Tx::HelpKeptReads,
     "Unge\xE4nderte XML-Dateien liest es nicht neu: was sie ergaben, steht seit dem\n"
     "letzten gelungenen Lauf in XMLSTAND.DAT. Alle Dateien liest es mit\n"
     "VORLASQL_FULL_READ=1 oder nach dem L\xF6schen von XMLSTAND.DAT.\n\n"},
    {Tx::HelpShrink,
     "W\xFCrde ein Lauf mehr als ein Zehntel der Filme (und mindestens 5) entfernen,\n"
     "fragt er vorher; unbeaufsichtigt schreibt er dann nichts (R\xFC" "ckgabewert 1),\n"
     "au\xDF" "er mit VORLASQL_ALLOW_SHRINK=1. Die ersetzte Tabelle steht in VORHER.TXT\n"
     "neben STMT.TXT; sqlite3 <Datenbank> < VORHER.TXT stellt sie wieder her.\n\n"},
    {Tx::HelpOptionsWindows, "Optionen:\n  /?, --help     diese Hilfe\n"
                             "  -n, --dry-run  zeigt, was sich \xE4ndern w\xFCrde, und schreibt nichts\n"},
    {Tx::HelpOptionsPosix, "Optionen:\n  -h, --help     diese Hilfe\n"
                           "  -n, --dry-run  zeigt, was sich \xE4ndern w\xFCrde, und schreibt nichts\n"},
    {Tx::HelpVersionIcu, "  --version      Versionen von Vorla-SQL, SQLite und ICU\n\n"},
    {Tx::HelpVersion, "  --version      Versionen von Vorla-SQL und SQLite\n\n"},
    {Tx::HelpExitCodes,
     "R\xFC" "ckgabewerte:\n"
     "  0   normales Ende\n"
     "  1   Eingabe endete vor einer gelungenen Konvertierung, oder die letzte\n"
     "      Konvertierung schlug fehl (siehe Protokoll.TXT)\n"
     "  2   Abbruch wegen eines Ein-/Ausgabefehlers\n"
     "  64  unbekanntes Argument\n"},
};

// Row for row the same ids as kGerman. Callers pass one list of parts whatever the language, so a
// number must stand for the same part in both tables, though its position in the sentence may
// differ. Texts named in kFixedWidth are padded to the length of their German partner: "Folders:"
// carries six blanks to reach the 14 characters of "Verzeichnisse:", and "Disk" two to reach the 6
// of "Platte". OnePerText looks at ids and emptiness alone, so numbers and padding need care when
// a text is edited.
constexpr Entry kEnglish[] = {
    {Tx::IniUnreadableReason, "not readable"},
    {Tx::IniUnreadableHead, "               The INI cannot be read:"},
    {Tx::IniUnreadableStop, "INI not readable: {1}: {2}"},
    {Tx::IniNoSectionHead, "               The INI has no section [Programm]:"},
    {Tx::IniNoSectionStop, "INI without section [Programm]: {1}"},
    {Tx::ZieldbMissing, "Zieldb missing"},
    {Tx::ZieldbInvalid, "Zieldb not valid"},
    {Tx::CharacterZero, "(character 0)"},
    {Tx::ZieldbInStartPath, "Zieldb: {1} in the start path"},
    {Tx::TableMissing, "Table missing"},
    {Tx::TableInvalid, "Table not valid: {1}"},
    {Tx::TableIn, "Table in {1}:  {2}"},
    {Tx::TargetsMustBeSetHead, "               Zieldb and Table must be set in the INI file"},
    {Tx::TargetsMustBeSetTail, "                     before a conversion!"},
    {Tx::TargetsMustBeValidTail, "        as valid values! (Table: only letters, digits and _)"},

    {Tx::EscEnd, "<ESC> Quit"},
    {Tx::StartPathLabel, "Search start path (Quelle) (* to choose):"},
    {Tx::PathNotFound, "Path not found"},
    {Tx::ConvertedAutomatically, "Converted automatically"},
    {Tx::ToEndProgram, "End of program: "},
    {Tx::LabelFolders, "Folders:      "},
    {Tx::LabelXmlFiles, "XML files:    "},
    {Tx::LabelEmptyXml, "Empty XML:    "},
    {Tx::LabelEmptyDirs, "Empty dirs:   "},
    {Tx::CountFolders, "folders"},
    {Tx::CountXmlFiles, "XML files"},
    {Tx::CountEmptyXml, "empty XML"},
    {Tx::CountEmptyDirs, "empty dirs"},
    {Tx::CountNfoOnly, "dirs with NFO only (NFO lesen = TRUE reads them)"},
    {Tx::StatementListFailed, "Error making the SQL list"},
    {Tx::Writing, "Writing {1}"},
    {Tx::NoErrorsRow, "No errors :)"},
    {Tx::MadeWithoutErrors, "{1} made without errors"},
    {Tx::NoErrors, "no errors"},
    {Tx::ErrorInLineRow, "Error in line no: {1}"},
    {Tx::ErrorInLine, "error in line no {1}: {2}"},
    {Tx::ErrorMaking, "Error making {1}"},
    {Tx::ErrorAtLine, "Error: {1}, line no {2}"},
    {Tx::FailingLine, "Failing line: {1}"},
    {Tx::StatementsIn, "SQL statements in {1}"},
    {Tx::EmptyXmlDirsIn, "Empty XML/dirs in {1}"},
    {Tx::ProtocolMadeAnew, "(Made anew)"},
    {Tx::ProtocolAppended, "(Appended to the existing protocol)"},

    {Tx::Unchanged, "{1} not changed"},
    {Tx::CommitHanded, "{1}: saving had begun, the old or the new table"},
    {Tx::ConversionStopped, "Conversion stopped, {1}"},
    {Tx::IoErrorAt, "Input/output error at {1}: {2}"},
    {Tx::NoXmlFileFound, "No XML file found"},
    {Tx::NoXmlFileIn, "in {1}"},
    {Tx::CancelledHead, "Conversion stopped with <ESC>"},
    {Tx::CancelledLine, "Stopped with <ESC>: {1}: {2}"},
    {Tx::TimedOutHead, "Conversion stopped (VORLASQL_SHARE_TIMEOUT)"},
    {Tx::TimedOutLine, "Stopped after VORLASQL_SHARE_TIMEOUT: {1}: {2}"},
    {Tx::NoAnswerNotice, "No answer from the drive for {1} s  -  <ESC> stops the conversion"},

    {Tx::ChangeCounts, "{1} new, {2} removed, {3} changed"},
    {Tx::ChangeAdded, "New: {1}"},
    {Tx::ChangeRemoved, "Removed: {1}"},
    {Tx::ChangeChanged, "Changed: {1} - {2}"},
    {Tx::WouldBeRemoved, "Would be removed: {1}"},
    {Tx::CatalogueMadeAnew, "Catalogue made anew with {1} movies"},
    {Tx::OtherShapeTable, "Table {1} has other columns than the catalogue: taken as no previous table"},
    {Tx::ShrinkCount, "{1} of {2} movies would be removed"},
    {Tx::ShrinkQuestion, "Write the catalogue anyway?"},
    {Tx::DryRunOutcome, "dry run, {1}"},
    {Tx::StopQuestion, "Stop the conversion?"},
    {Tx::StoppedAfter, "after {1} s"},
    {Tx::ProgressFound, "Found"},
    {Tx::ProgressRead, "Read"},
    {Tx::ProgressOf, "{1}: {2} of {3} XML files ({4} %), {5} s, about {6} s left"},
    {Tx::ProgressCount, "{1}: {2} XML files, {3} s"},

    {Tx::EmptyXmlLine, "\"Empty XML\":  {1}"},
    {Tx::LargeXmlLine, "\"Large XML\", only its start read:  {1}"},
    {Tx::XmlUnreadableLine, "XML not readable: {1} - {2}"},
    {Tx::DirWithoutXmlLine, "Dir without XML: {1}"},
    {Tx::DirUnreadableLine, "Dir not readable: {1} - {2}"},
    {Tx::NfoHintLine, "{1} movie folders with an .nfo file but no XML: NFO lesen = TRUE in the INI reads them"},
    {Tx::StartPathUnreachable, "Start path {1} no longer reachable: {2}"},
    {Tx::StartPathReplaced, "Start path {1} is no longer the same folder (share disconnected?)"},
    {Tx::NoAnswerFor, "no answer for {1} s"},
    {Tx::MoreThanOneStatement, "SQLite Error 1 - more than one statement in the line"},
    {Tx::LoadCancelled, "SQLite Error 9 - cancelled"},
    {Tx::LoadErrorLine, "Line no={1} error: {2}"},

    {Tx::EndedBySignal, "Program ended by signal "},
    {Tx::ListProgramPath, "ProgramPath: {1}"},
    {Tx::ListProtocol, "Protocol: {1} overwritten={2}"},
    {Tx::MultipleCallStop, "Stopped: another copy is running"},
    {Tx::MultipleCallBox, "Termination by reason of multiple call"},
    {Tx::IoError, "Input/output error"},
    {Tx::ProgramStopped, "Program stopped"},
    {Tx::IoErrorFile, "  File:  "},
    {Tx::IoErrorReason, "  Cause: "},
    {Tx::Abort, "Stopped"},
    {Tx::InputEndedFirst, "Input ended before a conversion"},
    {Tx::OutputNotWritable, "standard output not writable"},

    {Tx::PressEnter, "Press <Enter> "},
    {Tx::YesNo, " Y/N"},
    {Tx::CapturePrompt, " Save screen as file \"M       .TXT\"                          <ESC> Cancel"},
    {Tx::OverwriteQuestion, "overwrite"},
    {Tx::NotWritten, "Not written: {1}"},
    {Tx::ChooserToParent, "<Enter> To the parent folder            "},
    {Tx::ChooserToSubfolder, "<Enter> Into the subfolder              "},
    {Tx::ChooserToDrive, "<Enter> To the drive (root)             "},
    {Tx::ChooserPick, "<F2> Pick start path"},
    {Tx::MediumNotChecked, "<Not checked for an inserted medium>"},
    {Tx::GigabytesTotalFree, "{1} GB in all, {2} GB free"},
    {Tx::DriveRemovable, "Remov."},
    {Tx::DriveFixed, "Disk  "},
    {Tx::DriveNetwork, "NetDrv"},
    {Tx::DriveCdRom, "CD-ROM"},
    {Tx::DriveRam, "RAMdsk"},

    {Tx::UnknownArgument, "unknown argument"},
    {Tx::ExtraArgument, "one argument too many"},
    {Tx::UsageHint, "(help: vorla-sql --help)"},
    {Tx::HelpTitle, "Vorla-SQL {1} - rebuilds the movie catalogue of a media player.\n\n"},
    {Tx::HelpCallWindows, "Usage: vorla-sql.exe [/? | --help | --version | --dry-run]\n\n"},
    {Tx::HelpCallPosix, "Usage: vorla-sql [--help | --version | --dry-run]\n\n"},
    {Tx::HelpBody,
     "The program searches a folder tree with one folder per movie, reads each\n"
     "movie's XML file (genres, rating, year), writes the statements to STMT.TXT\n"
     "and with them rebuilds the table of the player's SQLite database.\n"
     "Without an argument it starts in text mode (80\xD7" "25 characters).\n\n"
     "It keeps its settings in vorla-sql.INI and its run files (Liste.txt,\n"
     "Protokoll.TXT, STMT.TXT, DIR.$$$) beside itself, in its own folder; the first\n"
     "start makes vorla-sql.INI. To be set there:\n"
     "  Zieldb    = file name of the database in the movie folder, e.g. katalog.db\n"
     "  Table     = table, e.g. MovieData\n"},
    {Tx::HelpQuelleWindows, "  Quelle    = movie folder, e.g. \"D:\\Filme\\\"\n"},
    {Tx::HelpQuellePosix, "  Quelle    = movie folder, e.g. \"C:\\home\\anna\\Filme\\\"\n"},
    {Tx::HelpAutoStart, "  AutoStart = TRUE: convert Quelle at once, without asking\n"},
    {Tx::HelpUnattendedWindows, "With AutoStart and input from NUL it runs unattended.\n\n"},
    {Tx::HelpUnattendedPosix, "With AutoStart and input from /dev/null it runs unattended.\n\n"},
    {Tx::HelpDrives,
     "Drives: C: is the root folder /, the environment sets more:\n"
     "  VORLASQL_DRIVES=\"M=/mnt/filme;N=/media/nas\"\n\n"},
    {Tx::HelpKeptReads,
     "XML files that did not change are not read again: what they gave is kept in\n"
     "XMLSTAND.DAT since the last run that went well. It reads every file with\n"
     "VORLASQL_FULL_READ=1 or once XMLSTAND.DAT is deleted.\n\n"},
    {Tx::HelpShrink,
     "A run that would remove more than a tenth of the movies (and at least 5) asks\n"
     "first; unattended it then writes nothing (exit code 1), unless\n"
     "VORLASQL_ALLOW_SHRINK=1 is set. The table it replaced is kept in VORHER.TXT\n"
     "beside STMT.TXT; sqlite3 <database> < VORHER.TXT puts it back.\n\n"},
    {Tx::HelpOptionsWindows, "Options:\n  /?, --help     this help\n"
                             "  -n, --dry-run  shows what would change, writes nothing\n"},
    {Tx::HelpOptionsPosix, "Options:\n  -h, --help     this help\n"
                           "  -n, --dry-run  shows what would change, writes nothing\n"},
    {Tx::HelpVersionIcu, "  --version      versions of Vorla-SQL, SQLite and ICU\n\n"},
    {Tx::HelpVersion, "  --version      versions of Vorla-SQL and SQLite\n\n"},
    {Tx::HelpExitCodes,
     "Exit codes:\n"
     "  0   normal end\n"
     "  1   input ended before a conversion went well, or the last conversion\n"
     "      failed (see Protokoll.TXT)\n"
     "  2   stopped by an input/output error\n"
     "  64  unknown argument\n"},
};
// clang-format on

constexpr Tx kFixedWidth[] = {
    Tx::EscEnd,          Tx::LabelFolders,       Tx::LabelXmlFiles,  Tx::LabelEmptyXml,
    Tx::LabelEmptyDirs,  Tx::IoErrorFile,        Tx::IoErrorReason,  Tx::YesNo,
    Tx::CapturePrompt,   Tx::ChooserToParent,    Tx::ChooserToSubfolder, Tx::ChooserToDrive,
    Tx::DriveRemovable,  Tx::DriveFixed,         Tx::DriveNetwork,   Tx::DriveCdRom,
    Tx::DriveRam,
};

// Each table has one entry per text, in the order of Tx: a text missing in one
// language does not build.
template <size_t N>
constexpr bool OnePerText(const Entry (&table)[N]) {
  // N is deduced from the array, so a row too few or too many shows here. This relies on Tx
  // counting up from 0 without gaps, with Count directly after the last text.
  if (N != static_cast<size_t>(Tx::Count)) return false;
  // Demanding id i at index i rules out swapped, repeated and left-out rows in one pass: if the
  // first two rows changed places, index 0 would hold id 1 and the check would fail at once. Empty
  // texts are refused too, which leaves the empty view free to mean "no such text" in TextIn.
  for (size_t i = 0; i < N; ++i)
    if (static_cast<size_t>(table[i].id) != i || table[i].text.empty()) return false;
  // From here on an id below Tx::Count can be used as an index into the table without a further
  // look at the row's id.
  return true;
}
// Evaluated by the compiler, which is why the tables and OnePerText are constexpr; nothing of this
// check is left to run at program start.
static_assert(OnePerText(kGerman), "the German table lacks a text or has one out of order");
// Together with the German check this gives both tables the same number of rows, so the single
// bound test in TextIn holds for either language.
static_assert(OnePerText(kEnglish), "the English table lacks a text or has one out of order");

// The one piece of state here: ChooseLanguage writes it, and both forms of Text read it at each
// call. German holds until a choice is made, so messages needed before that already have a
// language. It is a plain variable without a lock, so the choice must not run while another thread
// asks for texts.
Language gLanguage = Language::German;

}  // namespace

// Takes effect with the next call of Text. Views and strings fetched earlier keep the language
// they were fetched in, so anything already composed or shown has to be fetched again to change.
void ChooseLanguage(Language language) { gLanguage = language; }

// Gives the language Text uses at this moment, for a caller that wants to pass it to TextIn or to
// restore it after a change.
Language ChosenLanguage() { return gLanguage; }

// Turns a setting's value into a language without choosing it; the result has to go through
// ChooseLanguage to count. Just the two full words, in any letter case, give English. Everything
// else falls back to German, including the empty text, "en", and " english" with a leading blank,
// since nothing is trimmed.
Language LanguageNamed(std::string_view value) {
  // A copy, because the characters behind a string_view can't be changed in place.
  std::string lower(value);
  // Only A to Z are lowered, by arithmetic instead of a locale function, so the result is the same
  // under any system setting: 'E' is 69, and 69 - 65 + 97 gives 101, 'e'. Other bytes, umlauts
  // included, stay as they are, which is enough for the two words compared below.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Both comparisons together form the condition of the ?:, as == and || bind tighter than it
  // does.
  return lower == "english" || lower == "englisch" ? Language::English : Language::German;
}

// Reads a text in a given language and leaves the chosen one alone, so a caller can have both
// languages side by side. The view points into the constant tables and may be kept for as long as
// the program runs.
std::string_view TextIn(Language language, Tx id) {
  // The conversion to an unsigned type lets one comparison cover both ends: a value below 0 would
  // become a very large number and fail the test that follows.
  const auto i = static_cast<size_t>(id);
  // Tx::Count is itself a value of the enum but has no row, so it gets the empty view like any
  // number beyond it.
  if (i >= static_cast<size_t>(Tx::Count)) return {};
  // Any language value but English reads the German table, so there is no language without a text.
  // The index is the id itself, which the static_asserts above make valid.
  return (language == Language::English ? kEnglish : kGerman)[i].text;
}

// The text as it stands in the table, placeholders included: Tx::Writing gives "Schreibe {1}". Use
// the form with parts for such texts.
std::string_view Text(Tx id) { return TextIn(gLanguage, id); }

// Fills the parts into the text of the chosen language: Tx::ChangeCounts with "3", "0" and "12"
// gives "3 new, 0 removed, 12 changed" in English. Parts are found by number and not by order of
// appearance, so a translation may move them around or use one twice. The result is a string of
// its own; the parts need to live only until the call returns.
std::string Text(Tx id, std::initializer_list<std::string_view> parts) {
  const std::string_view text = Text(id);
  std::string out;
  // The 32 bytes are room for short parts and no limit; with longer ones, such as paths, the
  // string grows by itself.
  out.reserve(text.size() + 32);
  // Only the table's text is scanned, never what has been inserted. A folder name that contains
  // "{2}" therefore appears literally and can't draw in another part.
  for (size_t i = 0; i < text.size(); ++i) {
    // A placeholder is exactly three characters: brace, one digit from 1 to 9, brace. The length
    // test comes first so that a brace near the end reads nothing beyond the text; in "{1}" alone,
    // i is 0 and 2 < 3 holds. "{0}", "{12}" and a lone "{" don't match and are copied as ordinary
    // characters.
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
        text[i + 2] == '}') {
      // Placeholders count from 1 and parts from 0: '1' gives index 0, '9' gives 8. More than nine
      // parts can't be addressed.
      const auto n = static_cast<size_t>(text[i + 1] - '1');
      // A number without a part leaves nothing in its place: "{1}: {2}" with the single part "X"
      // becomes "X: ". Surplus parts are ignored. std::data is needed because an initializer_list
      // has no index operator.
      if (n < parts.size()) out.append(std::data(parts)[n]);
      // Two steps here and one from the loop's ++i pass the three characters. In "in {1}" the
      // brace is at 3, i becomes 5, then 6, and the loop ends at the text's length.
      i += 2;
    } else {
      // Copying byte by byte splits no character, as each Windows-1252 character is one byte.
      out += text[i];
    }
  }
  return out;
}

// Tells whether a text's length is part of the screen layout, so that its padding must be kept
// when the wording changes. The answer depends on the id alone and is the same for both languages.
// A new text with such a bound length has to be entered in kFixedWidth as well, or this answers
// false for it.
bool TextHasFixedWidth(Tx id) {
  for (Tx fixed : kFixedWidth)
    if (fixed == id) return true;
  // Also the answer for Tx::Count and numbers beyond it, since the list is searched by value and
  // the id is never used as an index.
  return false;
}
