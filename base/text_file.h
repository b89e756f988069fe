// text_file.h - the program's 8-bit run files (Liste.txt, Protokoll.TXT, STMT.TXT ...)
// and its input/output error.
//
// Lines end in CR LF. Writes go through a buffer; every open, write and flush is
// checked, and a failure throws IoError, which the top of the program turns into the
// input/output error report (exit code 2).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
struct File;
}

// A run file could not be opened, written or flushed.
struct IoError : std::runtime_error {
  IoError(std::string path, std::string reason);
  std::string path;    // program path of the file
  std::string reason;  // the system's reason
};

class TextFile {
 public:
  enum class Mode { Create, Append };
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();  // closes, ignoring failures

  // Throws IoError when the file cannot be opened.
  void Open(std::string_view path, Mode mode);
  // Like Open, but returns false instead of throwing.
  bool TryOpen(std::string_view path, Mode mode);
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }

  void Write(std::string_view text);      // throws IoError
  void WriteLine(std::string_view text);  // text + CR LF; throws IoError
  void Flush();                           // throws IoError
  // The line this file gets when a signal ends the process: start and the signal's
  // name, for as long as it is open.
  void NoteEndingSignal(std::string_view start);
  // Flushes and closes; throws IoError when either fails.
  void Close();
  // Closes without reporting anything (end of run, error paths).
  void CloseQuietly();

 private:
  plat::File* file_ = nullptr;
  std::string path_;
  std::string buffer_;
};

// The lines of a file without their CR LF / LF ends; false when it cannot be read.
bool ReadTextLines(std::string_view path, std::vector<std::string>& lines);
// The whole file in one read; false when it cannot be opened or read (reason: the
// system's, when asked for).
bool ReadWholeFile(std::string_view path, std::string& bytes, std::string* reason = nullptr);
// The same for a file of the program's own beside it: never through a link, and false for
// one of more than limit bytes, which is not read (an endless file ends nothing).
bool ReadOwnFile(std::string_view path, size_t limit, std::string& bytes);
