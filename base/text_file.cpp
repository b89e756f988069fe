// text_file.cpp - buffered 8-bit run files on top of the platform's file calls.
#include "base/text_file.h"

#include <cstdint>

#include "platform/platform.h"

namespace {

// Large enough that a conversion writes STMT.TXT in few system calls.
constexpr size_t kFlushThreshold = 64 * 1024;

// The two modes of TextFile are matched to the platform's own. A null result means the open
// failed; reason may be null when the caller doesn't want the cause.
plat::File* OpenAs(std::string_view path, TextFile::Mode mode, std::string* reason) {
  return plat::OpenFile(path, mode == TextFile::Mode::Create ? plat::OpenMode::Create : plat::OpenMode::Append,
                        reason);
}

}  // namespace

// The base is built before the members, so both parameters are still whole when the message is
// joined; only then are they moved into path and reason.
IoError::IoError(std::string filePath, std::string why)
    : std::runtime_error(filePath + ": " + why), path(std::move(filePath)), reason(std::move(why)) {}

TextFile::~TextFile() { CloseQuietly(); }

// path_ is set even when the open fails, so a later Write or Flush throws an IoError that names
// this path.
bool TextFile::TryOpen(std::string_view path, Mode mode) {
  CloseQuietly();
  path_ = std::string(path);
  file_ = OpenAs(path, mode, nullptr);
  return file_ != nullptr;
}

void TextFile::Open(std::string_view path, Mode mode) {
  CloseQuietly();
  path_ = std::string(path);
  std::string reason;
  file_ = OpenAs(path, mode, &reason);
  if (file_ == nullptr) throw IoError(path_, reason.empty() ? "cannot be opened" : reason);
}

// The text is added before the size is tested, so the buffer can pass the threshold: 65,535 held
// bytes plus a CR LF go out as one write of 65,537.
void TextFile::Write(std::string_view text) {
  if (file_ == nullptr) throw IoError(path_, "file is not open");
  buffer_ += text;
  if (buffer_.size() >= kFlushThreshold) Flush();
}

void TextFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextFile::NoteEndingSignal(std::string_view start) { plat::NoteEndingSignal(file_, start); }

void TextFile::Flush() {
  if (file_ == nullptr) throw IoError(path_, "file is not open");
  if (buffer_.empty()) return;
  std::string reason;
  const bool ok = plat::WriteFile(file_, buffer_.data(), buffer_.size(), &reason);
  // A failed write stops the program; the bytes are not offered to the file again.
  buffer_.clear();
  if (!ok) throw IoError(path_, reason.empty() ? "write failed" : reason);
}

// The file is closed even when the last write failed, and file_ is null before anything is thrown,
// so the destructor finds nothing left to do. A write failure keeps its reason over a later close
// failure.
void TextFile::Close() {
  if (file_ == nullptr) return;
  std::string reason;
  bool ok = buffer_.empty() || plat::WriteFile(file_, buffer_.data(), buffer_.size(), &reason);
  buffer_.clear();
  std::string closeReason;
  const bool closed = plat::CloseFile(file_, &closeReason);
  file_ = nullptr;
  if (ok && !closed) {
    ok = false;
    reason = closeReason;
  }
  if (!ok) throw IoError(path_, reason.empty() ? "write failed" : reason);
}

void TextFile::CloseQuietly() {
  if (file_ == nullptr) return;
  // Used at the end of a run and on error paths, where nothing is left to report to.
  if (!buffer_.empty()) plat::WriteFile(file_, buffer_.data(), buffer_.size());
  buffer_.clear();
  plat::CloseFile(file_);
  file_ = nullptr;
}

namespace {

bool ReadWhole(std::string_view path, plat::OpenMode mode, size_t limit, std::string& bytes,
               std::string* reason) {
  plat::File* f = plat::OpenFile(path, mode, reason);
  if (f == nullptr) return false;
  bytes.clear();
  const int64_t size = plat::FileSize(f);
  // A file of exactly limit bytes still passes. A negative size skips this test and the first
  // read, leaving the work to the chunk loop.
  if (size >= 0 && static_cast<uint64_t>(size) > limit) {
    plat::CloseFile(f);
    return false;
  }
  bool ok = true;
  if (size > 0) {
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    ok = plat::ReadFile(f, bytes.data(), bytes.size(), got, reason);
    bytes.resize(ok ? got : 0);
  }
  // Whatever the size did not announce (a growing file, a size the system does not know).
  char chunk[16 * 1024];
  while (ok) {
    size_t got = 0;
    ok = plat::ReadFile(f, chunk, sizeof chunk, got, reason);
    if (!ok || got == 0) break;
    bytes.append(chunk, got);
    // Tested after each chunk, so a file that keeps growing holds at most limit plus 16 KiB in
    // memory before the read fails.
    if (bytes.size() > limit) ok = false;
  }
  plat::CloseFile(f);
  return ok;
}

}  // namespace

bool ReadWholeFile(std::string_view path, std::string& bytes, std::string* reason) {
  return ReadWhole(path, plat::OpenMode::Read, SIZE_MAX, bytes, reason);
}

bool ReadOwnFile(std::string_view path, size_t limit, std::string& bytes) {
  return ReadWhole(path, plat::OpenMode::ReadOwn, limit, bytes, nullptr);
}

// lines keeps its old content when the read fails. "a\r\n\r\nb" gives "a", "" and "b"; a final
// line end adds no empty line after it.
bool ReadTextLines(std::string_view path, std::vector<std::string>& lines) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  lines.clear();
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    // end < bytes.size() means an LF was found: a CR is dropped only in front of an LF, so a last
    // line "b\r" without one keeps its CR.
    if (end > start && bytes[end - 1] == '\r' && end < bytes.size()) --end;
    lines.emplace_back(bytes, start, end - start);
    start = next;
  }
  return true;
}
