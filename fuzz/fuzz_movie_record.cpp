// Arbitrary XML bytes in a movie folder of an arbitrary name read and made into a
// movie entry, once with FolderAsUtf8 off and once on, and once with the media managers'
// shapes read too. Input: a spare byte, folder name length, the name, the XML bytes.
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "conversion/conversion_steps.h"
#include "conversion/nfo_reading.h"
#include "fuzz/fuzz_console.h"
#include "fuzz/fuzz_files.h"
#include "platform/codepage.h"

namespace {

bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    const size_t n = cp::DecodeUtf8(s, i, c);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

struct Run {
  std::string text;  // what the reading made of the file
  MovieEntry entry;
};

Run Extract(const std::string& start, const std::string& xmlPath, bool utf8Folder,
            bool readNfo = false) {
  ConversionInput input;
  input.StartPath = start;
  input.Table = "MovieData";
  input.FolderAsUtf8 = utf8Folder;
  input.ReadNfo = readNfo;
  Run r;
  int64_t writeTime = 0;
  bool cut = true;
  FUZZ_CHECK(ReadMovieText(xmlPath, r.text, writeTime, &cut));
  // Only the first 4 MiB are read; the fuzzer's files are smaller than that.
  FUZZ_CHECK(!cut && r.text.size() <= (4u << 20));
  r.entry = MakeMovieEntry(input, xmlPath, r.text, writeTime);
  return r;
}

// The statement file's line is one INSERT of exactly the six values, whatever the
// XML held: nothing in a file can turn it into other SQL.
void CheckLineRunsAsOneInsert(const std::string& line, const std::string& hash,
                              const XmlValues& v, const std::string& folder) {
  if (line.find('\0') != std::string::npos) return;  // SQL text ends at a NUL byte
  sqlite3* db = nullptr;
  FUZZ_CHECK(sqlite3_open(":memory:", &db) == SQLITE_OK);
  FUZZ_CHECK(sqlite3_exec(db,
                          "CREATE TABLE MovieData (HashCode TEXT,Genre TEXT,Year TEXT,"
                          "Rating TEXT,Folder TEXT,Timestamp TEXT);",
                          nullptr, nullptr, nullptr) == SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  FUZZ_CHECK(sqlite3_prepare_v2(db, line.c_str(), static_cast<int>(line.size()), &stmt, &tail) ==
             SQLITE_OK);
  FUZZ_CHECK(stmt != nullptr);
  FUZZ_CHECK(std::string_view(tail).find_first_not_of(" \r\n") == std::string_view::npos);
  FUZZ_CHECK(sqlite3_step(stmt) == SQLITE_DONE);
  sqlite3_finalize(stmt);
  FUZZ_CHECK(sqlite3_prepare_v2(db, "SELECT * FROM MovieData", -1, &stmt, nullptr) == SQLITE_OK);
  FUZZ_CHECK(sqlite3_step(stmt) == SQLITE_ROW);
  auto col = [&](int i) {
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                       static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
  };
  auto blank = [](const std::string& s) { return s.empty() ? std::string(" ") : s; };
  FUZZ_CHECK(col(0) == hash);
  FUZZ_CHECK(col(1) == blank(v.Genre));
  FUZZ_CHECK(col(2) == blank(v.Year));
  FUZZ_CHECK(col(3) == v.Rating);
  FUZZ_CHECK(col(4) == folder);
  FUZZ_CHECK(sqlite3_step(stmt) == SQLITE_DONE);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// The database's genre and year: decoding only ever shortens the raw value, leaves
// no control character, and a value without references, CDATA or controls arrives
// as it stands. The rating is the statement file's.
void CheckRowValues(const MovieRow& row, const XmlValues& v) {
  FUZZ_CHECK(row.values[3] == v.Rating);
  for (const auto& [raw, real] : {std::pair{&v.Genre, &row.values[1]}, {&v.Year, &row.values[2]}}) {
    const std::string utf8Raw = cp::MixedToUtf8(*raw);
    FUZZ_CHECK(*real == " " || real->size() <= utf8Raw.size());
    for (size_t i = 0; i < real->size();) {
      char32_t c = 0;
      i += cp::DecodeUtf8(*real, i, c);
      FUZZ_CHECK(c == '\t' || (c >= 0x20 && (c < 0x7F || c > 0x9F)));
    }
    const bool plainValue =
        raw->find('&') == std::string::npos && raw->find("<![CDATA[") == std::string::npos &&
        std::none_of(utf8Raw.begin(), utf8Raw.end(), [](char ch) {
          const auto b = static_cast<unsigned char>(ch);
          return (b < 0x20 && b != '\t') || b == 0x7F || b == 0xC2;  // C2: U+0080-U+00BF
        });
    if (plainValue) FUZZ_CHECK(*real == (utf8Raw.empty() ? " " : utf8Raw));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzfiles::Reader in{data, size};
  in.Byte();  // kept so that the seeds keep their layout
  std::string name;
  for (uint8_t n = in.Byte() % 48; n > 0; --n) {
    const char c = static_cast<char>(in.Byte());
    if (c != '/' && c != '\0') name += c;
  }
  if (name == "." || name == "..") name.clear();
  const std::string xml(in.Rest());

  fuzzfiles::Scratch& dir = fuzzfiles::Folder();
  const std::filesystem::path movies = dir.host / "m";
  std::filesystem::remove_all(movies);
  std::filesystem::create_directories(movies / name);
  fuzzfiles::WriteHostFile(movies / name / "movie.xml", xml);

  // The movie folder's name as the program sees it in a listing.
  const std::string start = dir.program + "m\\";
  std::string programName;
  if (!name.empty()) {
    std::vector<plat::DirEntry> entries;
    FUZZ_CHECK(plat::ListFolder(start + "*", entries));
    for (const plat::DirEntry& e : entries)
      if (e.name != "." && e.name != "..") programName = e.name;
    FUZZ_CHECK(!programName.empty());
  }
  const std::string xmlPath = start + (name.empty() ? "" : programName + "\\") + "movie.xml";

  const Run plain = Extract(start, xmlPath, false);
  const Run utf8 = Extract(start, xmlPath, true);

  // The database row: UTF-8 throughout, the same whatever the setting, and the folder
  // is the real name on disk.
  const MovieRow& row = plain.entry.Row;
  FUZZ_CHECK(row.values == utf8.entry.Row.values);
  for (const std::string& value : row.values) FUZZ_CHECK(ValidUtf8(value));
  const std::string& hash = row.values[0];
  FUZZ_CHECK(hash.size() == 32 && hash.find_first_not_of("0123456789abcdef") == std::string::npos);
  const std::string& rating = row.values[3];
  FUZZ_CHECK(rating == " " || (rating.size() == 1 && rating[0] >= '1' && rating[0] <= '5'));
  if (name.empty()) FUZZ_CHECK(row.values[4] == " ");
  else if (ValidUtf8(name)) FUZZ_CHECK(row.values[4] == name);

  // The file's lines joined without their ends, after a UTF-16 file is turned into
  // UTF-8 and a UTF-8 mark is dropped; too little in it counts as empty.
  std::string_view source = xml;
  std::string fromUtf16;
  if (source.substr(0, 2) == "\xFF\xFE" || source.substr(0, 2) == "\xFE\xFF") {
    fromUtf16 = cp::Utf16ToUtf8(source.substr(2), source[0] == '\xFE');
    FUZZ_CHECK(ValidUtf8(fromUtf16));
    source = fromUtf16;
  } else if (source.substr(0, 3) == "\xEF\xBB\xBF") {
    source.remove_prefix(3);
  }
  std::string text;
  for (char c : source)
    if (c != '\r' && c != '\n') text += c;
  FUZZ_CHECK(plain.text == text);
  FUZZ_CHECK(plain.entry.Empty == IsEmptyXml(text));

  // STMT.TXT: exactly one line, and that line is one INSERT of the row's values.
  for (const Run* r : {&plain, &utf8})
    FUZZ_CHECK(r->entry.Line.find_first_of("\r\n") == std::string::npos);
  const XmlValues v = ExtractXmlValues(text);
  CheckRowValues(row, v);
  const std::string relative = name.empty() ? " " : programName;
  CheckLineRunsAsOneInsert(plain.entry.Line, hash, v, relative);

  // With the media managers' shapes read too: the same kind of row and line, the same
  // folder, hash and stamp, and whatever the player's rules gave stays, but a rating of
  // 0 (one star by those rules).
  const Run nfo = Extract(start, xmlPath, false, true);
  const XmlValues n = ExtractXmlValues(text, true);
  FUZZ_CHECK(nfo.entry.Empty == plain.entry.Empty);
  FUZZ_CHECK(nfo.entry.Row.values[0] == hash && nfo.entry.Row.values[4] == row.values[4] &&
             nfo.entry.Row.values[5] == row.values[5]);
  FUZZ_CHECK(n.Rating == " " || (n.Rating.size() == 1 && n.Rating[0] >= '1' && n.Rating[0] <= '5'));
  FUZZ_CHECK(v.Genre.empty() || n.Genre == v.Genre);
  FUZZ_CHECK(v.Year.empty() || n.Year == v.Year);
  FUZZ_CHECK(v.Rating == " " || n.Rating == v.Rating || v.Rating == "1");
  FUZZ_CHECK(nfo.entry.Line.find_first_of("\r\n") == std::string::npos);
  CheckRowValues(nfo.entry.Row, n);
  CheckLineRunsAsOneInsert(nfo.entry.Line, hash, n, relative);
  // As UTF-8, STMT.TXT's folder is the table's: the real name, never encoded twice;
  // only a control character keeps its stand-in U+F000 + code, as a line cannot hold it.
  std::string statementFolder;
  for (char c : row.values[4]) {
    if (static_cast<unsigned char>(c) < 32)
      cp::AppendUtf8(statementFolder, 0xF000 + static_cast<unsigned char>(c));
    else
      statementFolder += c;
  }
  CheckLineRunsAsOneInsert(utf8.entry.Line, hash, v, statementFolder);
  return 0;
}
