// texts.h - every text the user reads (screen, protocol, the line for scripts, the
// messages and --help), one table per language in texts.cpp.
//
// Owns the chosen language: set once at start from the settings file, before any text
// is shown and before any worker runs, then only read. Texts are Windows-1252; "{1}" to
// "{9}" stand for the parts a caller fills in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

enum class Language : uint8_t { German, English };

enum class Tx : uint16_t {
  // the targets and the settings file
  IniUnreadableReason, IniUnreadableHead, IniUnreadableStop, IniNoSectionHead, IniNoSectionStop,
  ZieldbMissing, ZieldbInvalid, CharacterZero, ZieldbInStartPath, TableMissing, TableInvalid,
  TableIn, TargetsMustBeSetHead, TargetsMustBeSetTail, TargetsMustBeValidTail,
  // the dialogue
  EscEnd, StartPathLabel, PathNotFound, ConvertedAutomatically, ToEndProgram,
  LabelFolders, LabelXmlFiles, LabelEmptyXml, LabelEmptyDirs,
  CountFolders, CountXmlFiles, CountEmptyXml, CountEmptyDirs, CountNfoOnly,
  StatementListFailed, Writing, NoErrorsRow, MadeWithoutErrors, NoErrors,
  ErrorInLineRow, ErrorInLine, ErrorMaking, ErrorAtLine, FailingLine, StatementsIn,
  EmptyXmlDirsIn, ProtocolMadeAnew, ProtocolAppended,
  // a conversion that stopped before the database
  Unchanged, CommitHanded, ConversionStopped, IoErrorAt, NoXmlFileFound, NoXmlFileIn,
  CancelledHead, CancelledLine, TimedOutHead, TimedOutLine, NoAnswerNotice,
  // what the load changes, the guard, the preview, the progress and the stop
  ChangeCounts, ChangeAdded, ChangeRemoved, ChangeChanged, WouldBeRemoved, CatalogueMadeAnew,
  OtherShapeTable, ShrinkCount, ShrinkQuestion, DryRunOutcome, StopQuestion,
  StoppedAfter, ProgressFound, ProgressRead, ProgressOf, ProgressCount,
  // the conversion's protocol lines and reasons
  EmptyXmlLine, LargeXmlLine, XmlUnreadableLine, DirWithoutXmlLine, DirUnreadableLine, NfoHintLine,
  StartPathUnreachable, StartPathReplaced, NoAnswerFor, MoreThanOneStatement, LoadCancelled,
  LoadErrorLine,
  // the run and its files
  EndedBySignal, ListProgramPath, ListProtocol, MultipleCallStop, MultipleCallBox, IoError,
  ProgramStopped, IoErrorFile, IoErrorReason, Abort, InputEndedFirst, OutputNotWritable,
  // prompts, screen capture, chooser
  PressEnter, YesNo, CapturePrompt, OverwriteQuestion, NotWritten,
  ChooserToParent, ChooserToSubfolder, ChooserToDrive, ChooserPick, MediumNotChecked,
  GigabytesTotalFree, DriveRemovable, DriveFixed, DriveNetwork, DriveCdRom, DriveRam,
  // the command line
  UnknownArgument, ExtraArgument, UsageHint, HelpTitle, HelpCallWindows, HelpCallPosix,
  HelpBody, HelpQuelleWindows, HelpQuellePosix, HelpAutoStart, HelpUnattendedWindows,
  HelpUnattendedPosix, HelpDrives, HelpKeptReads, HelpShrink, HelpOptionsWindows, HelpOptionsPosix,
  HelpVersionIcu, HelpVersion, HelpExitCodes,
  Count
};

void ChooseLanguage(Language language);
Language ChosenLanguage();
// "english" (or "englisch"), in any letter case, is English; anything else German.
Language LanguageNamed(std::string_view value);

// The text in the chosen language, and with its parts filled in (a part is put in as it
// is: what it holds is never read as a placeholder).
std::string_view Text(Tx id);
std::string Text(Tx id, std::initializer_list<std::string_view> parts);

// The table's text in a given language, for the check of the tables.
std::string_view TextIn(Language language, Tx id);
// Whether the text fills a field of fixed width on screen: then every language's text
// is as long as the German one.
bool TextHasFixedWidth(Tx id);
