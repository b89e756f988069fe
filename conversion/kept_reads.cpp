// The kept file: written after a successful load, read back by the next run.
//
// Layout: a magic line, the binding (format, program version, start path, table,
// FolderAsUtf8), the time before which entries are trusted, the collation the scan
// sorted by, the file entries in the scan's order, the folder entries in the scan's
// order (every folder below the start, for its place), and the MD5 of everything before
// it. Numbers are unsigned LEB128 (signed ones zigzag first); a path shares its first
// bytes with the path before it, so a movie takes about seventy bytes, and its folder
// thirty more.
#include "conversion/kept_reads.h"

#include <algorithm>
#include <chrono>

#include "base/text_file.h"
#include "conversion/rerun_trust.h"
#include "conversion/share_wait.h"
#include "platform/platform.h"

#ifndef VORLA_KEPT_VERSION
#define VORLA_KEPT_VERSION "unknown"
#endif

namespace {

constexpr std::string_view kMagic = "Vorla-SQL XMLSTAND\n";
constexpr uint64_t kFormat = 5;
// Some 100 bytes a movie: room for millions; a larger file is not the program's.
constexpr size_t kKeptFileAtMost = 256u << 20;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

template <class Out>
void PutNumber(Out& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}
template <class Out>
void PutSigned(Out& out, int64_t v) {
  PutNumber(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}
void PutText(std::string& out, std::string_view text) {
  PutNumber(out, text.size());
  out += text;
}
// The bound of trust as the file ends with it: 8 bytes, least significant first.
constexpr size_t kBoundSize = 8;
std::string BoundBytes(int64_t v) {
  std::string out(kBoundSize, '\0');
  for (size_t i = 0; i < kBoundSize; ++i) out[i] = static_cast<char>(static_cast<uint64_t>(v) >> (8 * i));
  return out;
}
int64_t BoundOf(std::string_view bytes) {
  uint64_t v = 0;
  for (size_t i = 0; i < kBoundSize; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return static_cast<int64_t>(v);
}

// A path below the start folder, sharing its first bytes with the one before it.
void PutPath(std::string& out, std::string_view& previous, std::string_view relative) {
  size_t shared = 0;
  while (shared < previous.size() && shared < relative.size() && previous[shared] == relative[shared])
    ++shared;
  PutNumber(out, shared);
  PutText(out, relative.substr(shared));
  previous = relative;
}

// Reads what Put* wrote; any step past the end or out of bounds fails it for good.
struct Reader {
  std::string_view bytes;
  size_t at = 0;
  bool ok = true;

  uint64_t Number() {
    uint64_t v = 0;
    for (int shift = 0; ok; shift += 7) {
      if (at >= bytes.size() || shift > 63) {
        ok = false;
        break;
      }
      const auto b = static_cast<unsigned char>(bytes[at++]);
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    return 0;
  }
  std::string_view Text() {
    const uint64_t n = Number();
    if (!ok || n > bytes.size() - at) {
      ok = false;
      return {};
    }
    std::string_view t = bytes.substr(at, n);
    at += n;
    return t;
  }
};

int64_t GetSigned(Reader& r) {
  const uint64_t v = r.Number();
  return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1));
}

// Size, times, identity. The change time mostly lies close to the write time: written as
// the difference.
template <class Out>
void PutStamp(Out& out, const FileStamp& s) {
  PutNumber(out, s.Size);
  PutSigned(out, s.WriteNs);
  PutSigned(out, static_cast<int64_t>(static_cast<uint64_t>(s.ChangeNs) - static_cast<uint64_t>(s.WriteNs)));
  PutNumber(out, s.Volume);
  PutNumber(out, s.Index);
}
FileStamp ReadStamp(Reader& r) {
  FileStamp s;
  s.Size = r.Number();
  s.WriteNs = GetSigned(r);
  s.ChangeNs = static_cast<int64_t>(static_cast<uint64_t>(GetSigned(r)) + static_cast<uint64_t>(s.WriteNs));
  s.Volume = r.Number();
  s.Index = r.Number();
  return s;
}

// What the kept file must say of itself to belong to this run.
std::string Binding(const ConversionInput& input) {
  std::string out;
  PutNumber(out, kFormat);
  PutText(out, VORLA_KEPT_VERSION);
  PutText(out, input.StartPath);
  PutText(out, input.Table);
  out += input.FolderAsUtf8 ? '\1' : '\0';
  out += input.ReadNfo ? '\1' : '\0';
  return out;
}

std::string KeptPath(const ConversionInput& input) {
  return input.StatementFolder + std::string(kKeptReadsName);
}

bool FullReadWanted() {
  const std::string v = plat::EnvironmentValue("VORLASQL_FULL_READ");
  return !v.empty() && v != "0";
}

// The file entries or the folder entries of the previous file.
struct Part {
  std::string_view file, paths;
  const std::vector<KeptReads::Old>& old;
};
Part Files(const KeptReads& kept) { return {kept.file, kept.paths, kept.old}; }
std::string_view FoldersPart(const KeptReads& kept) {
  return std::string_view(kept.folders.file).substr(kept.folders.at, kept.folders.size);
}
Part Folders(const KeptReads& kept) { return {FoldersPart(kept), kept.folders.paths, kept.folders.old}; }

std::string_view PathOf(const Part& part, const KeptReads::Old& e) {
  return part.paths.substr(e.pathAt, e.pathLength);
}

std::string_view RecordOf(const Part& part, const KeptReads::Old& e) {
  return part.file.substr(e.recordAt, e.recordLength);
}

// A path below the start folder as the walk makes them: names between backslashes, none
// empty, "." or ".."; a folder's ends in a backslash.
bool SoundRelativePath(std::string_view path, bool folder) {
  if (path.empty() || folder != (path.back() == '\\')) return false;
  if (folder) path.remove_suffix(1);
  for (;;) {
    const size_t end = path.find('\\');
    const std::string_view name = path.substr(0, end);
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
      return false;
    if (end == std::string_view::npos) return true;
    path.remove_prefix(end + 1);
  }
}

// A folder's kept names: each one name, ended by a zero; no path in any of them.
bool SoundNames(std::string_view all) {
  while (!all.empty()) {
    const size_t end = all.find('\0');
    if (end == std::string_view::npos) return false;
    const std::string_view name = all.substr(0, end);
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos)
      return false;
    all.remove_prefix(end + 1);
  }
  return true;
}

// The previous file's entries, or false (and nothing) when it is not this run's or not
// whole.
bool ParseKept(KeptReads& kept, const ConversionInput& input) {
  std::string_view all = kept.file;
  if (all.size() < kMagic.size() + kBoundSize + 32 || all.substr(0, kMagic.size()) != kMagic)
    return false;
  std::string_view body = all.substr(0, all.size() - kBoundSize - 32);
  const std::string_view bound = all.substr(body.size(), kBoundSize);
  // The sum first: nothing of a damaged file is built.
  if (Md5Hex(Md5Hex(body) + std::string(bound)) != all.substr(body.size() + kBoundSize)) return false;
  const std::string binding = Binding(input);
  body.remove_prefix(kMagic.size());
  if (body.substr(0, binding.size()) != binding) return false;
  Reader r{body, binding.size()};
  kept.trustedBefore = BoundOf(bound);
  const std::string collation = plat::CollationIdentity();
  kept.orderKnown = r.Text() == collation && !collation.empty();
  // The file entries, then the folder entries: a path, then the record.
  size_t foldersAt = 0;
  for (const bool files : {true, false}) {
    std::vector<KeptReads::Old>& list = files ? kept.old : kept.folders.old;
    std::string& paths = files ? kept.paths : kept.folders.paths;
    // kMagic's length: the reader counts from the body after it.
    const size_t base = files ? 0 : kMagic.size() + r.at;
    const uint64_t count = r.Number();
    if (!r.ok || count > body.size()) return false;
    list.reserve(count);
    std::string path;
    // Paths share their first bytes with the one before: a file made to grow each path by
    // a byte would build far more than it holds.
    const size_t pathBytesAtMost = 8 * all.size() + (1u << 20);
    for (uint64_t i = 0; i < count && r.ok; ++i) {
      const uint64_t shared = r.Number();
      const std::string_view rest = r.Text();
      if (!r.ok || shared > path.size()) return false;
      path.resize(shared);
      path += rest;
      if (paths.size() + path.size() > pathBytesAtMost || !SoundRelativePath(path, !files)) return false;
      KeptReads::Old e{};
      e.rank = static_cast<uint32_t>(i);
      e.pathAt = static_cast<uint32_t>(paths.size());
      e.pathLength = static_cast<uint32_t>(path.size());
      paths += path;
      e.recordAt = static_cast<uint32_t>(kMagic.size() + r.at - base);
      ReadStamp(r);
      if (files) r.Number();  // the empty flag
      for (int v = 0; v < (files ? 3 : 0); ++v) r.Text();  // the values
      if (!files && !SoundNames(r.Text())) return false;
      e.recordLength = static_cast<uint32_t>(kMagic.size() + r.at - base - e.recordAt);
      list.push_back(e);
    }
    if (!r.ok) return false;
    std::sort(list.begin(), list.end(), [&](const KeptReads::Old& a, const KeptReads::Old& b) {
      return std::string_view(paths).substr(a.pathAt, a.pathLength) <
             std::string_view(paths).substr(b.pathAt, b.pathLength);
    });
    if (!files) foldersAt = base;
  }
  if (!r.ok || r.at != body.size()) return false;
  // The folders' part apart, so it can be given back once the walk is over: it keeps the
  // file as read, and the files' part is copied out.
  kept.folders.at = foldersAt;
  kept.folders.size = kMagic.size() + body.size() - foldersAt;
  kept.folders.file = std::move(kept.file);
  kept.file.assign(kept.folders.file, 0, foldersAt);
  return true;
}

// The previous file's entry of a path below the start folder; nullptr when none.
const KeptReads::Old* FindOld(const Part& part, std::string_view relative) {
  auto it = std::lower_bound(part.old.begin(), part.old.end(), relative,
                             [&](const KeptReads::Old& e, std::string_view p) {
                               return PathOf(part, e) < p;
                             });
  return it == part.old.end() || PathOf(part, *it) != relative ? nullptr : &*it;
}

// The entry of the scan's file k: as the scan found it when it looked, else by its path.
const KeptReads::Old* OldOf(const Part& part, const ConversionInput& input, const FolderScan& scan,
                            size_t k) {
  const ScannedFile& file = scan.Files[k];
  if (scan.KeptLookedUp) return file.Kept < part.old.size() ? &part.old[file.Kept] : nullptr;
  const std::string& path = file.Path;
  if (path.compare(0, input.StartPath.size(), input.StartPath) != 0) return nullptr;
  return FindOld(part, std::string_view(path).substr(input.StartPath.size()));
}

}  // namespace

FileStamp StampOf(const plat::DirEntry& e) {
  return {e.size, e.writeTimeNs, e.changeTimeNs, e.fileId.volume, e.fileId.index};
}

KeptReads LoadKeptReads(ConversionRun& run) {
  const ConversionInput& input = run.Input;
  run.Kept = KeptReadsDraft{};
  run.Kept.StartedNs = NowNs();
  KeptReads kept;
  kept.trust = TrustOf(run.FileSystem, run.Network);
  // A kept file that is missing, unreadable or not this run's means reading everything.
  // Read on a worker like any file the run waits on: the program's folder may lie on a
  // share too.
  std::optional<std::string> file;
  if (!FullReadWanted()) {
    file = AskWorker<std::string>(run, [path = KeptPath(input)] {
      std::string bytes;
      if (!ReadOwnFile(path, kKeptFileAtMost, bytes)) bytes.clear();
      return bytes;
    });
    if (!file) return kept;  // the wait ended: run.Stop says why
    kept.file = std::move(*file);
  }
  if (kept.file.empty() || !ParseKept(kept, input)) {
    kept.old.clear();
    kept.paths.clear();
    kept.folders = {};
    kept.file.clear();
    kept.orderKnown = false;
  }
  // The path index is built: an empty path text no longer needs its own block.
  kept.paths.shrink_to_fit();
  return kept;
}

void PrepareRecall(KeptReads& kept, const FolderScan& scan) {
  kept.noted.assign(scan.Files.size(), {});
}

namespace {

// The previous entry it (of the file at path unless given) when the trust rule finds its
// stamp as it is now; at: where its record goes on after the stamp.
const KeptReads::Old* Unchanged(const KeptReads& kept, const Part& part,
                                const ConversionInput& input, std::string_view path,
                                const FileStamp& stamp, bool folder, size_t& at,
                                const KeptReads::Old* it = nullptr) {
  if (part.old.empty()) return nullptr;
  if (!it && path.compare(0, input.StartPath.size(), input.StartPath) == 0)
    it = FindOld(part, path.substr(input.StartPath.size()));
  if (!it) return nullptr;
  Reader r{RecordOf(part, *it)};
  const FileStamp then = ReadStamp(r);
  if (!r.ok || CompareStamps(then, stamp, folder, kept.trust, kept.trustedBefore) != ReadAgain::No)
    return nullptr;
  at = r.at;
  return it;
}

}  // namespace

void AppendFolderRecord(std::string& out, const FileStamp& stamp,
                        const std::vector<plat::DirEntry>& entries) {
  PutStamp(out, stamp);
  size_t size = 0;
  for (const plat::DirEntry& e : entries)
    if (e.name != "." && e.name != "..") size += e.name.size() + 1;
  PutNumber(out, size);
  for (const plat::DirEntry& e : entries)
    if (e.name != "." && e.name != "..") (out += e.name) += '\0';
}

bool RecallNames(const KeptReads& kept, const ConversionInput& input, uint32_t index,
                 const FileStamp& stamp, std::vector<std::string_view>& names) {
  names.clear();
  if (index >= kept.folders.old.size()) return false;
  size_t at = 0;
  const KeptReads::Old* it =
      Unchanged(kept, Folders(kept), input, {}, stamp, true, at, &kept.folders.old[index]);
  if (!it) return false;
  Reader r{RecordOf(Folders(kept), *it), at};
  std::string_view all = r.Text();
  if (!r.ok) return false;
  while (!all.empty()) {
    const size_t end = all.find('\0');
    if (end == std::string_view::npos) return false;
    names.push_back(all.substr(0, end));
    all.remove_prefix(end + 1);
  }
  return true;
}

void DraftKeptFolders(ConversionRun& run, KeptReads& kept, std::string&& part, size_t count) {
  kept.foldersAsBefore = run.Kept.FoldersRecalled == count && part == FoldersPart(kept);
  run.Kept.Folders = std::move(part);
  kept.folders = {};
}

bool MayRecall(const KeptReads& kept, const ConversionInput& input, std::string_view path,
               const FileStamp& stamp) {
  size_t at = 0;
  return Unchanged(kept, Files(kept), input, path, stamp, false, at) != nullptr;
}

std::optional<MovieEntry> RecallEntry(KeptReads& kept, const ConversionInput& input,
                                      const FolderScan& scan, size_t k) {
  if (k >= scan.Files.size() || k >= kept.noted.size()) return std::nullopt;
  const ScannedFile& file = scan.Files[k];
  if (file.WriteTime == 0) return std::nullopt;
  const std::string& path = file.Path;
  const KeptReads::Old* old = OldOf(Files(kept), input, scan, k);
  if (!old) return std::nullopt;
  size_t at = 0;
  const KeptReads::Old* it =
      Unchanged(kept, Files(kept), input, path, file.Stamp, false, at, old);
  if (!it) return std::nullopt;
  Reader r{RecordOf(Files(kept), *it), at};
  const bool empty = r.Number() != 0;
  XmlValues values;
  values.Genre = r.Text();
  values.Year = r.Text();
  values.Rating = r.Text();
  kept.noted[k].recalled = static_cast<uint32_t>(it - kept.old.data());
  return MakeMovieEntry(input, path, std::move(values), empty, file.WriteTime);
}

void NoteRead(KeptReads& kept, const FolderScan& scan, size_t k, const MovieEntry& entry) {
  if (k >= kept.noted.size() || k >= scan.Files.size() || scan.Files[k].TwinHostName)
    return;
  std::string& out = kept.noted[k].record;
  PutStamp(out, scan.Files[k].Stamp);
  PutNumber(out, entry.Empty ? 1 : 0);
  PutText(out, entry.Values.Genre);
  PutText(out, entry.Values.Year);
  PutText(out, entry.Values.Rating);
}

std::string KeptFolders(std::string_view start, const std::vector<std::string>& folders,
                        const std::vector<std::string_view>& records, size_t& count) {
  size_t room = 16, all = 0;
  count = 0;
  for (size_t i = 0; i < records.size() && i < folders.size(); ++i) {
    if (records[i].empty()) continue;
    ++all;
    if (records[i] != OrderOnlyFolderRecord()) ++count;
    room += 12 + folders[i].size() - start.size() + records[i].size();
  }
  std::string out;
  out.reserve(room);
  PutNumber(out, all);
  std::string_view previous;
  for (size_t i = 0; i < records.size() && i < folders.size(); ++i) {
    if (records[i].empty()) continue;
    PutPath(out, previous, std::string_view(folders[i]).substr(start.size()));
    out += records[i];
  }
  return out;
}

uint32_t FindKept(const KeptReads& kept, const ConversionInput& input, std::string_view path,
                  bool folder) {
  const Part part = folder ? Folders(kept) : Files(kept);
  if (part.old.empty() || path.compare(0, input.StartPath.size(), input.StartPath) != 0)
    return kNotKept;
  const KeptReads::Old* e = FindOld(part, path.substr(input.StartPath.size()));
  return e ? static_cast<uint32_t>(e - part.old.data()) : kNotKept;
}

uint32_t KeptRank(const KeptReads& kept, uint32_t index, bool folder) {
  const std::vector<KeptReads::Old>& old = folder ? kept.folders.old : kept.old;
  return kept.orderKnown && index < old.size() ? old[index].rank : kNoRank;
}

std::string_view OrderOnlyFolderRecord() {
  // A stamp of zeros never equals a folder's (its time is known, or it is never spared),
  // and no names.
  static const std::string record = [] {
    std::string out;
    PutStamp(out, FileStamp{});
    PutNumber(out, 0);
    return out;
  }();
  return record;
}

void DraftKeptReads(ConversionRun& run, const FolderScan& scan, KeptReads&& kept) {
  const std::string_view start = run.Input.StartPath;
  std::string& out = run.Kept.Entries;
  out.clear();
  // The lookup is done with: only the old records are still needed.
  std::vector<uint32_t> recordAt(kept.old.size()), recordLength(kept.old.size());
  for (size_t i = 0; i < kept.old.size(); ++i) {
    recordAt[i] = kept.old[i].recordAt;
    recordLength[i] = kept.old[i].recordLength;
  }
  const size_t oldCount = kept.old.size();
  std::vector<KeptReads::Old>().swap(kept.old);
  std::string().swap(kept.paths);
  // Room for the whole draft at once: growing it step by step would hold two copies at
  // the run's fullest moment. Pages reserved beyond what it takes are never touched.
  size_t count = 0, room = 16;
  for (size_t k = 0; k < kept.noted.size(); ++k) {
    const KeptReads::Noted& n = kept.noted[k];
    if (n.recalled == KeptReads::kNotRecalled && n.record.empty()) continue;
    ++count;
    room += 20 + scan.Files[k].Path.size() +
            (n.recalled != KeptReads::kNotRecalled ? recordLength[n.recalled] : n.record.size());
  }
  out.reserve(room);
  PutNumber(out, count);
  std::string_view previous;
  for (size_t k = 0; k < kept.noted.size(); ++k) {
    const KeptReads::Noted& n = kept.noted[k];
    std::string_view record = n.record;
    if (n.recalled != KeptReads::kNotRecalled) {
      ++run.Kept.Recalled;
      record = std::string_view(kept.file).substr(recordAt[n.recalled], recordLength[n.recalled]);
    }
    if (record.empty()) continue;
    PutPath(out, previous, std::string_view(scan.Files[k].Path).substr(start.size()));
    out += record;
  }
  run.Kept.Unchanged = kept.foldersAsBefore && count == oldCount && run.Kept.Recalled == count;
  kept = KeptReads{};
}

// The file is its body, the bound of trust (8 bytes) and a sum over the body's sum and
// the bound: the body, nearly all of it, is summed while the load runs.
KeptFileBody PrepareKeptFile(const ConversionRun& run) {
  KeptFileBody body;
  if (run.Kept.Entries.empty() || run.Kept.Unchanged) return body;
  body.content.assign(kMagic);
  body.content += Binding(run.Input);
  PutText(body.content, plat::CollationIdentity());
  body.content += run.Kept.Entries;
  body.content += run.Kept.Folders.empty() ? std::string(1, '\0') : run.Kept.Folders;
  body.sum = Md5Hex(body.content);
  return body;
}

void KeepReads(const ConversionRun& run, KeptFileBody&& body, int64_t databaseNs) {
  if (body.content.empty()) return;
  const ConversionInput& input = run.Input;
  // The start on the clock of the folder's own file system, where it can be told from
  // the database just written there: a share's clock may lag behind this machine's.
  int64_t started = run.Kept.StartedNs;
  if (databaseNs != 0) started = std::min(started, databaseNs - (NowNs() - run.Kept.StartedNs));
  const std::string bound = BoundBytes(started - kTrustMarginNs);
  std::string& content = body.content;
  content += bound;
  content += Md5Hex(body.sum + bound);
  // Whole, or the previous file stays; either is sound, as is a file a crash damaged:
  // every use checks it. Waiting for the disk would cost the run a tenth of a second.
  plat::RewriteFile(KeptPath(input), content, nullptr, plat::Sync::WholeOnly, plat::Links::Replaced);
}
