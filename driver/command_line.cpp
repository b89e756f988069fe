// command_line.cpp - the answers to --help, --version and unknown arguments.
#include "driver/command_line.h"

#include "driver/driver.h"
#include "platform/codepage.h"

namespace {

// Windows-1252, like every text of the program; made UTF-8 on the way out.
std::string HelpText(const CommandLineFacts& facts) {
  std::string t;
  t += "Vorla-SQL " + std::string(ProgramVersion) + " - baut den Filmkatalog eines Mediaplayers neu auf.\n\n";
  // The variant follows facts.windows, not the build, so either system's text can be produced
  // anywhere.
  t += facts.windows ? "Aufruf: vorla-sql.exe [/? | --help | --version]\n\n"
                     : "Aufruf: vorla-sql [--help | --version]\n\n";
  // A \x escape takes in every hex digit after it, so the literal is split where one follows:
  // "\xD7" "25", but "\xE4lt" can stay whole.
  t += "Das Programm durchsucht einen Ordnerbaum mit einem Ordner je Film, liest die\n"
       "XML-Datei jedes Films (Genres, Bewertung, Jahr), schreibt die Befehle nach\n"
       "STMT.TXT und baut damit die Tabelle der SQLite-Datenbank des Players neu auf.\n"
       "Ohne Argument startet es im Textmodus (80\xD7" "25 Zeichen).\n\n"
       "Es h\xE4lt seine Einstellungen in vorla-sql.INI und seine Laufdateien (Liste.txt,\n"
       "Protokoll.TXT, STMT.TXT, DIR.$$$) neben sich, im eigenen Ordner; der erste\n"
       "Start legt vorla-sql.INI an. Dort einzutragen:\n"
       "  Zieldb    = Dateiname der Datenbank im Filmordner, z. B. katalog.db\n"
       "  Table     = Tabelle, z. B. MovieData\n";
  // The second example fits the drive map described further down: with C: as the root, it means
  // /home/anna/Filme.
  t += facts.windows ? "  Quelle    = Filmordner, z. B. \"D:\\Filme\\\"\n"
                     : "  Quelle    = Filmordner, z. B. \"C:\\home\\anna\\Filme\\\"\n";
  t += "  AutoStart = TRUE: Quelle gleich konvertieren, ohne R\xFC" "ckfrage\n";
  t += facts.windows ? "Mit AutoStart und Eingabe aus NUL l\xE4uft es unbeaufsichtigt.\n\n"
                     : "Mit AutoStart und Eingabe aus /dev/null l\xE4uft es unbeaufsichtigt.\n\n";
  if (!facts.windows) {
    t += "Laufwerke: C: ist das Wurzelverzeichnis /, weitere setzt die Umgebung:\n"
         "  VORLASQL_DRIVES=\"M=/mnt/filme;N=/media/nas\"\n\n";
  }
  t += "Unge\xE4nderte XML-Dateien liest es nicht neu: was sie ergaben, steht seit dem\n"
       "letzten gelungenen Lauf in XMLSTAND.DAT. Alle Dateien liest es mit\n"
       "VORLASQL_FULL_READ=1 oder nach dem L\xF6schen von XMLSTAND.DAT.\n\n";
  t += facts.windows ? "Optionen:\n  /?, --help   diese Hilfe\n" : "Optionen:\n  -h, --help   diese Hilfe\n";
  // Same condition as in VersionLines, so the help promises an ICU version only when --version
  // prints that line.
  t += facts.collationLibrary.empty() ? "  --version    Versionen von Vorla-SQL und SQLite\n\n"
                                      : "  --version    Versionen von Vorla-SQL, SQLite und ICU\n\n";
  // The 64 is written out by hand and must change together with kUsageErrorExitCode.
  t += "R\xFC" "ckgabewerte:\n"
       "  0   normales Ende\n"
       "  1   Eingabe endete vor einer gelungenen Konvertierung, oder die letzte\n"
       "      Konvertierung schlug fehl (siehe Protokoll.TXT)\n"
       "  2   Abbruch wegen eines Ein-/Ausgabefehlers\n"
       "  64  unbekanntes Argument\n";
  return t;
}

std::string VersionLines(const CommandLineFacts& facts) {
  std::string t = "Vorla-SQL " + std::string(ProgramVersion) + "\nSQLite " + facts.sqliteVersion + "\n";
  if (!facts.collationLibrary.empty()) t += facts.collationLibrary + "\n";
  return t;
}

// Only what is Windows-1252 and gets converted; arg is handled as UTF-8, and converting it as well
// would garble its non-ASCII characters. run stays false, so the program does not start.
CommandLineAnswer UsageError(std::string_view what, std::string_view arg) {
  CommandLineAnswer a;
  a.error = "vorla-sql: " + cp::Cp1252ToUtf8(what) + " \"" + PrintableArgument(arg) +
            "\" (Hilfe: vorla-sql --help)\n";
  a.exitCode = kUsageErrorExitCode;
  return a;
}

}  // namespace

// The limit counts characters of the argument, not bytes of output: an escaped byte counts once
// though it prints as four characters.
std::string PrintableArgument(std::string_view arg, size_t maxCharacters) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  size_t shown = 0;
  for (size_t pos = 0; pos < arg.size(); ++shown) {
    // Checked only while input is left, so an argument of exactly 60 characters comes out whole
    // and the dots appear from the 61st on.
    if (shown == maxCharacters) return out + "...";
    char32_t c = 0;
    const size_t n = cp::DecodeUtf8(arg, pos, c);
    // An undecodable byte is stepped over singly, so the loop always moves on and decoding resumes
    // at the next byte.
    const size_t length = n == 0 ? 1 : n;
    // The second range is DEL and the C1 controls, which are valid UTF-8 of two bytes from U+0080
    // on; each byte is escaped, so U+0085 gives \xC2\x85.
    if (n == 0 || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      for (size_t i = pos; i < pos + length; ++i) {
        // Unsigned first: where char is signed, a byte above 0x7F would index kHex with a negative
        // number. Escape, 0x1B, splits into 1 and 11 and gives \x1B.
        const auto b = static_cast<unsigned char>(arg[i]);
        out += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
      }
    } else {
      out.append(arg.substr(pos, length));
    }
    pos += length;
  }
  return out;
}

CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& args,
                                    const CommandLineFacts& facts) {
  CommandLineAnswer a;
  if (args.empty()) {
    a.run = true;
    return a;
  }
  // Unknown arguments are looked for before the count is checked: "--help foo" is told that foo is
  // unknown, while "--help --version" gets as far as the surplus message, which names --version.
  for (const std::string& arg : args) {
    const bool help = arg == "--help" || arg == "-h" || (facts.windows && arg == "/?");
    if (!help && arg != "--version") return UsageError("unbekanntes Argument", arg);
  }
  if (args.size() > 1) return UsageError("\xFC" "berz\xE4hliges Argument", args[1]);
  // Exactly one known argument is left here, so whatever is not --version is a form of help. The
  // texts are built in Windows-1252 and converted once, as a whole.
  a.output = cp::Cp1252ToUtf8(args[0] == "--version" ? VersionLines(facts) : HelpText(facts));
  return a;
}
