// command_line.cpp - the answers to --help, --version and unknown arguments.
#include "driver/command_line.h"

#include "base/texts.h"
#include "driver/driver.h"
#include "platform/codepage.h"

namespace {

// Windows-1252, like every text of the program; made UTF-8 on the way out.
std::string HelpText(const CommandLineFacts& facts) {
  const bool w = facts.windows;
  std::string t = Text(Tx::HelpTitle, {ProgramVersion});
  t += Text(w ? Tx::HelpCallWindows : Tx::HelpCallPosix);
  t += Text(Tx::HelpBody);
  t += Text(w ? Tx::HelpQuelleWindows : Tx::HelpQuellePosix);
  t += Text(Tx::HelpAutoStart);
  t += Text(w ? Tx::HelpUnattendedWindows : Tx::HelpUnattendedPosix);
  if (!w) t += Text(Tx::HelpDrives);
  t += Text(Tx::HelpKeptReads);
  t += Text(Tx::HelpShrink);
  t += Text(w ? Tx::HelpOptionsWindows : Tx::HelpOptionsPosix);
  t += Text(facts.collationLibrary.empty() ? Tx::HelpVersion : Tx::HelpVersionIcu);
  t += Text(Tx::HelpExitCodes);
  return t;
}

std::string VersionLines(const CommandLineFacts& facts) {
  std::string t = "Vorla-SQL " + std::string(ProgramVersion) + "\nSQLite " + facts.sqliteVersion + "\n";
  if (!facts.collationLibrary.empty()) t += facts.collationLibrary + "\n";
  return t;
}

// The message text is converted on its own because PrintableArgument already returns UTF-8;
// converting the joined line would encode the argument's non-ASCII characters twice.
CommandLineAnswer UsageError(Tx what, std::string_view arg) {
  CommandLineAnswer a;
  a.error = "vorla-sql: " + cp::Cp1252ToUtf8(Text(what)) + " \"" + PrintableArgument(arg) + "\" " +
            cp::Cp1252ToUtf8(Text(Tx::UsageHint)) + "\n";
  a.exitCode = kUsageErrorExitCode;
  return a;
}

}  // namespace

std::string PrintableArgument(std::string_view arg, size_t maxCharacters) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  size_t shown = 0;
  for (size_t pos = 0; pos < arg.size(); ++shown) {
    // Tested only while bytes remain, so an argument of exactly maxCharacters comes out whole. An
    // escaped character counts as one here, though it takes four or more columns.
    if (shown == maxCharacters) return out + "...";
    char32_t c = 0;
    const size_t n = cp::DecodeUtf8(arg, pos, c);
    // A byte that does not decode is passed over alone, so the loop moves on and decoding resumes
    // at the next byte.
    const size_t length = n == 0 ? 1 : n;
    // The range from 0x7F covers DEL and the C1 controls, which take two bytes in UTF-8: U+009B
    // comes out as \xC2\x9B.
    if (n == 0 || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      for (size_t i = pos; i < pos + length; ++i) {
        const auto b = static_cast<unsigned char>(arg[i]);
        // High half first: 0x1B gives digits 1 and 11, shown as \x1B.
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
  const auto dry = [](const std::string& arg) { return arg == "--dry-run" || arg == "-n"; };
  // Every argument is checked before their number, so "--help foo" reports foo as unknown, while
  // "--help --version" reports --version as extra.
  for (const std::string& arg : args) {
    const bool help = arg == "--help" || arg == "-h" || (facts.windows && arg == "/?");
    if (!help && arg != "--version" && !dry(arg)) return UsageError(Tx::UnknownArgument, arg);
  }
  if (args.size() > 1) return UsageError(Tx::ExtraArgument, args[1]);
  if (dry(args[0])) {
    a.run = a.dryRun = true;
    return a;
  }
  // Only --version or a form of help can get here; run stays false and exitCode 0.
  a.output = cp::Cp1252ToUtf8(args[0] == "--version" ? VersionLines(facts) : HelpText(facts));
  return a;
}
