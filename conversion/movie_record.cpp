// One movie XML file -> one catalogue row: the extraction rules (plain substring
// searches, no XML parser), the folder, hash code and time stamp, and the two forms
// of the row: the INSERT line of STMT.TXT and the UTF-8 values for the database.
// Reading is the only step that touches the file system; the rest is a function of
// the path, the text and the file's time.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "conversion/conversion_steps.h"
#include "conversion/nfo_reading.h"
#include "platform/codepage.h"
#include "platform/platform.h"
#include "base/short_text.h"

namespace {

// The extraction's cuts: the lengths the catalogue's rows have always been made with, so
// a value longer than a cut comes out as before.
constexpr long kGenresBlockCut = 2000;     // the genres block, from its first "<genre" on
constexpr long kGenreElementCut = 4000;    // one genre element, after its ">"
constexpr long kGenresRestCut = 4000;      // the rest of the block after a "</genre>"
constexpr long kGenreNamesRestCut = 400;   // the rest of a <genre> block after a "</name>"
constexpr long kAttributedYearCut = 200;   // a <year ...> element's text after its ">"
// The folder below the start path for the Folder column and the hash; the player may
// compute the hash from the same cut.
constexpr size_t kRelativeFolderCut = 300;

// Position (1-based) of the first occurrence; 0 when absent.
size_t Pos(std::string_view needle, std::string_view text) {
  size_t p = text.find(needle);
  return p == std::string_view::npos ? 0 : p + 1;
}

// Up to count characters from the 1-based index (an index below 1 counts as 1).
std::string_view Copy(std::string_view text, long index, long count) {
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<size_t>(index) > text.size()) return {};
  return text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

std::string Trimmed(std::string_view text) { return TrimLeftText(TrimRightText(text)); }

// A position as the signed index Copy takes.
long AsIndex(size_t position) { return static_cast<long>(position); }

std::string GenreFromBlock(std::string_view text) {
  std::string genre;
  size_t b = Pos("<genres", text), c = Pos("</genres>", text);
  if (b >= 1 && c >= 1) {
    std::string block = Trimmed(Copy(text, AsIndex(b) + 7, AsIndex(c) - AsIndex(b) - 7));
    size_t first = Pos("<genre", block);
    block = first == 0 ? std::string() : std::string(Copy(block, AsIndex(first), kGenresBlockCut));
    while (Pos("<genre", block) != 0 && Pos("</genre>", block) != 0) {
      size_t s = Pos("<genre", block), e = Pos("</genre>", block);
      std::string_view element = Copy(block, AsIndex(s), AsIndex(e) - AsIndex(s));
      if (!element.empty()) {
        size_t close = Pos(">", element);
        if (close != 0) element = Copy(element, AsIndex(close) + 1, kGenreElementCut);
        if (!genre.empty()) genre += '/';
        genre += Trimmed(element);
      }
      if (e + 8 < block.size())
        block = TrimLeftText(Copy(block, AsIndex(e) + 8, kGenresRestCut));
      else
        block.clear();
    }
    return genre;
  }
  size_t open = Pos("<genre>", text), close = Pos("</genre>", text);
  if (open != 0 && close != 0) {
    std::string block = Trimmed(Copy(text, AsIndex(open) + 7, AsIndex(close) - AsIndex(open) - 7));
    while (Pos("<name>", block) != 0) {
      size_t g = Pos("<name>", block), h = Pos("</name>", block);
      std::string_view name = Copy(block, AsIndex(g) + 6, AsIndex(h) - AsIndex(g) - 6);
      if (!name.empty()) {
        if (!genre.empty()) genre += '/';
        genre += Trimmed(name);
      }
      if (h + 7 < block.size())
        block = std::string(Copy(block, AsIndex(h) + 7, kGenreNamesRestCut));
      else
        block.clear();
    }
  }
  return genre;
}

// The text between the first opening and the first closing tag ("" when either
// is missing or the closing one comes first).
std::string_view Between(std::string_view text, std::string_view open, std::string_view close) {
  size_t a = Pos(open, text), z = Pos(close, text);
  if (a == 0 || z == 0) return {};
  return Copy(text, AsIndex(a + open.size()), AsIndex(z) - AsIndex(a + open.size()));
}

std::string YearFromText(std::string_view text) {
  if (Pos("<year>", text) != 0 && Pos("</year>", text) != 0)
    return Trimmed(Between(text, "<year>", "</year>"));
  size_t a = Pos("<year ", text), z = Pos("</year>", text);
  if (a != 0 && z != 0) {
    std::string d = Trimmed(Copy(text, AsIndex(a), AsIndex(z) - AsIndex(a)));
    return std::string(Copy(d, AsIndex(Pos(">", d)) + 1, kAttributedYearCut));
  }
  return {};
}

// A decimal number: sign, digits, fraction after a period, exponent; nothing else.
bool ParseDecimal(std::string_view s, double& value) {
  size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != s.size()) return false;
  std::string copy(s);
  errno = 0;
  value = std::strtod(copy.c_str(), nullptr);
  return errno != ERANGE && std::isfinite(value);
}

// Characters a Windows name cannot hold (controls, \ : * ? " < > |) travel in a
// program name as U+F000 + their code; the real name on disk has the character.
// keepControls: a control character keeps its stand-in (a line of text cannot hold it).
std::string FromPrivateUse(std::string_view utf8, bool keepControls) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const size_t n = cp::DecodeUtf8(utf8, i, c);
    const char32_t low = c - 0xF000;
    if (n == 3 && c > 0xF000 && c < 0xF080 &&
        ((low < 32 && !keepControls) || std::string_view("\\:*?\"<>|").find(static_cast<char>(low)) !=
                         std::string_view::npos)) {
      out += static_cast<char>(low);
    } else {
      out.append(utf8.substr(i, n == 0 ? 1 : n));
    }
    i += n == 0 ? 1 : n;
  }
  return out;
}

std::string Blank(std::string v) { return v.empty() ? std::string(" ") : v; }

}  // namespace

bool IsEmptyXml(std::string_view xmlText) {
  return xmlText.size() < 100 || (Pos("<genre", xmlText) == 0 &&
                                  Pos("<rating", xmlText) == 0 && Pos("<year", xmlText) == 0);
}

namespace {

// A number on a scale of 10 (or of 100: above 10 it is taken as tenths) as its stars.
std::string Stars(double v) {
  if (v > 10) v /= 10;
  return v >= 9 ? "5" : v >= 7 ? "4" : v >= 5 ? "3" : v >= 3 ? "2" : "1";
}

std::string_view RawRating(std::string_view xmlText) {
  return Between(xmlText, "<rating>", "</rating>");
}

}  // namespace

std::string RatingFromText(std::string_view raw) {
  double v;
  if (raw.empty() || !ParseDecimal(raw, v)) return " ";
  return Stars(v);
}

XmlValues ExtractXmlValues(std::string_view xmlText) {
  XmlValues out;
  out.Genre = GenreFromBlock(xmlText);
  out.Rating = RatingFromText(Trimmed(RawRating(xmlText)));
  out.Year = YearFromText(xmlText);
  return out;
}

// ---- the media managers' files: what they hold where the player's rules find nothing
namespace {

// A file may repeat <genre> without end: the genre keeps, in whole names, to the length
// the player's genres block is read for.
constexpr size_t kNfoGenreCut = kGenresBlockCut;

constexpr std::string_view kCdata = "<![CDATA[";

// The element's text holds other elements (a CDATA section is text).
bool HoldsMarkup(std::string_view text) {
  for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
    if (text.substr(at, kCdata.size()) != kCdata) return true;
    const size_t end = text.find("]]>", at + kCdata.size());
    if (end == std::string_view::npos) return false;
    at = end + 3;
  }
  return false;
}

// One element of the given name from `from` on: its opening tag (attributes included) and
// its text up to the next closing tag. Longer names that begin the same ("<genres") and
// empty elements ("<genre/>") are passed over. False when none is left.
struct Element {
  std::string_view tag, text;
  size_t end = 0;  // just after its closing tag
};
bool NextElement(std::string_view xml, std::string_view name, size_t from, Element& out) {
  const std::string open = "<" + std::string(name), close = "</" + std::string(name) + ">";
  for (size_t at = xml.find(open, from); at != std::string_view::npos; at = xml.find(open, at)) {
    at += open.size();
    if (at >= xml.size()) return false;
    const char next = xml[at];
    if (next != '>' && next != ' ' && next != '\t') continue;
    const size_t tagEnd = xml.find('>', at);
    if (tagEnd == std::string_view::npos) return false;
    if (xml[tagEnd - 1] == '/') {
      at = tagEnd;
      continue;
    }
    const size_t closeAt = xml.find(close, tagEnd + 1);
    if (closeAt == std::string_view::npos) return false;
    out.tag = xml.substr(at, tagEnd - at);
    out.text = xml.substr(tagEnd + 1, closeAt - tagEnd - 1);
    out.end = closeAt + close.size();
    return true;
  }
  return false;
}

// Every <genre> element with a name as its text, in file order, joined with "/".
std::string NfoGenre(std::string_view xmlText) {
  std::string genre;
  Element e;
  for (size_t from = 0; NextElement(xmlText, "genre", from, e); from = e.end) {
    if (HoldsMarkup(e.text)) continue;
    const std::string name = Trimmed(e.text);
    if (name.empty()) continue;
    if (genre.size() + 1 + name.size() > kNfoGenreCut) break;
    if (!genre.empty()) genre += '/';
    genre += name;
  }
  return genre;
}

// A value's text as written, references and CDATA decoded, without blanks and tabs
// around it (media managers indent the values they put on lines of their own).
std::string NfoValue(std::string_view raw) {
  const std::string text = XmlValueText(raw);
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// A rating as a number: a decimal comma is a decimal point; 0 is how "not rated" is
// written, and gives none.
bool NfoNumber(std::string_view raw, double& v) {
  std::string text = NfoValue(raw);
  if (std::count(text.begin(), text.end(), ',') == 1 && text.find('.') == std::string::npos)
    text[text.find(',')] = '.';
  return ParseDecimal(text, v) && v != 0;
}

// The value of attribute `name` in an opening tag's attributes, in either quotes.
std::string_view Attribute(std::string_view attributes, std::string_view name) {
  for (size_t at = attributes.find(name); at != std::string_view::npos;
       at = attributes.find(name, at + 1)) {
    const size_t eq = at + name.size();
    if (at == 0 || (attributes[at - 1] != ' ' && attributes[at - 1] != '\t')) continue;
    if (eq + 1 >= attributes.size() || attributes[eq] != '=') continue;
    const char quote = attributes[eq + 1];
    if (quote != '"' && quote != '\'') continue;
    const size_t end = attributes.find(quote, eq + 2);
    if (end == std::string_view::npos) return {};
    return attributes.substr(eq + 2, end - eq - 2);
  }
  return {};
}

bool IsTrue(std::string_view text) {
  return text.size() == 4 && UpperShort(text) == "TRUE";
}

// One rating of a <ratings> block: its <value>, read against its max (a scale of 10 when
// it has none).
bool BlockRating(const Element& rating, double& v) {
  if (!NfoNumber(Between(rating.text, "<value>", "</value>"), v)) return false;
  double max = 0;
  if (NfoNumber(Attribute(rating.tag, "max"), max) && max > 0) v /= max / 10;
  return true;
}

// The <ratings> block's default rating, else its first one that holds a rating.
bool RatingsBlock(std::string_view xmlText, double& v) {
  Element block;
  if (!NextElement(xmlText, "ratings", 0, block)) return false;
  Element e;
  for (size_t from = 0; NextElement(block.text, "rating", from, e); from = e.end)
    if (IsTrue(Attribute(e.tag, "default")) && BlockRating(e, v)) return true;
  for (size_t from = 0; NextElement(block.text, "rating", from, e); from = e.end)
    if (BlockRating(e, v)) return true;
  return false;
}

std::string NfoRating(std::string_view xmlText) {
  double v = 0;
  if (NfoNumber(Trimmed(RawRating(xmlText)), v) || RatingsBlock(xmlText, v)) return Stars(v);
  for (std::string_view name : {"userrating", "communityrating", "criticrating"}) {
    const std::string open = "<" + std::string(name) + ">", close = "</" + std::string(name) + ">";
    if (NfoNumber(Between(xmlText, open, close), v)) return Stars(v);
  }
  return " ";
}

bool Digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The year of a date: "2017-11-15" (a time may follow) or "15.11.2017"; "" for anything else.
std::string YearOfDate(std::string_view date) {
  if (date.size() >= 4 && Digits(date.substr(0, 4)) && (date.size() == 4 || date[4] == '-'))
    return std::string(date.substr(0, 4));
  // Day and month of one or two digits, then the year.
  const size_t last = date.find_last_of(".-/");
  if (last == std::string_view::npos || date.size() - last - 1 != 4 || !Digits(date.substr(last + 1)))
    return {};
  const std::string_view dayMonth = date.substr(0, last);
  const size_t mid = dayMonth.find_first_of(".-/");
  if (mid == std::string_view::npos || dayMonth[mid] != date[last]) return {};
  const std::string_view day = dayMonth.substr(0, mid), month = dayMonth.substr(mid + 1);
  if (!Digits(day) || !Digits(month) || day.size() > 2 || month.size() > 2) return {};
  return std::string(date.substr(last + 1));
}

std::string NfoYear(std::string_view xmlText) {
  for (std::string_view name : {"premiered", "releasedate"}) {
    const std::string open = "<" + std::string(name) + ">", close = "</" + std::string(name) + ">";
    std::string year = YearOfDate(NfoValue(Between(xmlText, open, close)));
    if (!year.empty()) return year;
  }
  return {};
}

}  // namespace

XmlValues ExtractXmlValues(std::string_view xmlText, bool readNfo) {
  XmlValues out = ExtractXmlValues(xmlText);
  if (!readNfo) return out;
  if (out.Genre.empty()) out.Genre = NfoGenre(xmlText);
  // The player's rating too: a decimal comma, a 0 for "not rated".
  out.Rating = NfoRating(xmlText);
  if (out.Year.empty()) out.Year = NfoYear(xmlText);
  return out;
}

std::string QuotesDoubled(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

std::string EscapeSqlText(std::string_view text) { return text.empty() ? " " : QuotesDoubled(text); }

std::string ToForwardSlashes(std::string_view text) {
  if (text.empty()) return " ";
  std::string out(text);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string Utf8Bytes(std::string_view text) { return cp::Cp1252ToUtf8(text); }

int64_t FileTimeToUnixSeconds(int64_t fileTime) {
  return (fileTime - 116444736000000000LL) / 10000000LL;
}

namespace {

// The platform names a folder by its UTF-8 bytes only when the name has no Windows-1252
// form: valid UTF-8 with a character Windows-1252 lacks. Every other name is
// Windows-1252 text.
bool NamedInUtf8(std::string_view name) {
  bool beyond = false;
  for (size_t pos = 0; pos < name.size();) {
    char32_t c;
    const size_t length = cp::DecodeUtf8(name, pos, c);
    if (length == 0) return false;
    beyond = beyond || cp::UnicodeToCp1252(c) < 0;
    pos += length;
  }
  return beyond;
}

std::string FolderUtf8(std::string_view programForm, bool keepControls) {
  std::string out;
  out.reserve(programForm.size() + programForm.size() / 8);
  size_t start = 0;
  while (start <= programForm.size()) {
    size_t slash = programForm.find_first_of("/\\", start);
    if (slash == std::string_view::npos) slash = programForm.size();
    std::string_view part = programForm.substr(start, slash - start);
    // Plain ASCII, the most common name by far, is the same bytes either way.
    if (cp::IsAscii(part))
      out += part;
    else if (NamedInUtf8(part))
      out += FromPrivateUse(part, keepControls);
    else
      out += cp::Cp1252ToUtf8(part);
    if (slash < programForm.size()) out += programForm[slash];
    start = slash + 1;
  }
  return out;
}

}  // namespace

std::string RealFolderUtf8(std::string_view programForm) { return FolderUtf8(programForm, false); }

std::string Utf8ToCp1252Lossy(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t c;
    size_t len = cp::DecodeUtf8(utf8, i, c);
    if (len == 0) {
      out += '?';
      ++i;
      continue;
    }
    int b = cp::UnicodeToCp1252(c);
    out += b < 0 ? '?' : static_cast<char>(b);
    i += len;
  }
  return out;
}

void CleanMovieText(std::string& text) {
  // A file saved as UTF-16 is read as the same file saved as UTF-8; without a
  // byte-order mark a file is its bytes.
  const std::string_view bytes = text;
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")
    text = cp::Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
  else if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    text.erase(0, 3);
  // The text is the file's lines joined: every CR and LF byte removed.
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
             text.end());
}

namespace {

// A file whose program name a sibling shares is opened by its own host name, through its
// folder: its path would name the other one as well.
plat::File* OpenMovieFile(std::string_view xmlPath, std::string_view hostName, std::string& reason) {
  if (hostName.empty()) return plat::OpenFile(xmlPath, plat::OpenMode::Read, &reason);
  const size_t cut = xmlPath.rfind('\\');
  plat::Folder* folder = plat::OpenFolder(xmlPath.substr(0, cut + 1));
  if (!folder) return nullptr;
  plat::DirEntry entry;
  entry.name = xmlPath.substr(cut + 1);
  entry.hostName = hostName;
  plat::File* file = plat::OpenFileAt(folder, entry, false);
  plat::CloseFolder(folder);
  return file;
}

}  // namespace

bool ReadMovieText(std::string_view xmlPath, std::string& text, int64_t& writeTime, bool* cut,
                   std::string_view hostName) {
  // One read of the whole file; a file the scan listed but that is gone or cannot
  // be opened yields no row.
  std::string reason;
  plat::File* file = OpenMovieFile(xmlPath, hostName, reason);
  if (file == nullptr) return false;
  if (cut != nullptr) *cut = false;
  // The caller keeps the buffer from file to file: a fresh block of a few KB per movie
  // costs the allocator a clean-up each time. An unusually large file does not keep
  // its block.
  if (text.capacity() > (1u << 20)) std::string().swap(text);
  int64_t size = plat::FileSize(file);
  bool sizeKnown = size >= 0;
  // The rules look at the file's start only: a huge file is read as its first 4 MiB,
  // so memory stays bounded however many workers read at once.
  bool longer = sizeKnown && static_cast<uint64_t>(size) > kMovieTextLimit;
  text.resize(sizeKnown ? std::min(static_cast<size_t>(size), kMovieTextLimit) : 65536);
  size_t have = 0;
  for (;;) {
    if (have == text.size()) {
      if (sizeKnown) break;
      if (text.size() >= kMovieTextLimit) {
        char probe;
        size_t got = 0;
        longer = plat::ReadFile(file, &probe, 1, got, &reason) && got != 0;
        break;
      }
      text.resize(std::min(text.size() * 2, kMovieTextLimit));
    }
    size_t got = 0;
    if (!plat::ReadFile(file, text.data() + have, text.size() - have, got, &reason)) {
      plat::CloseFile(file);
      throw IoError(std::string(xmlPath), reason);
    }
    if (got == 0) break;
    have += got;
  }
  if (cut != nullptr) *cut = longer;
  plat::CloseFile(file);
  text.resize(have);
  CleanMovieText(text);

  if (writeTime == 0) {
    plat::DirEntry entry;
    if (plat::FindEntry(xmlPath, entry)) writeTime = entry.lastWriteTime;
  }
  return true;
}

MovieRecord ExtractMovieRecord(const ConversionInput& input, std::string_view xmlPath,
                               std::string_view xmlText, int64_t writeTime) {
  return MovieRecordFrom(input, xmlPath, ExtractXmlValues(xmlText, input.ReadNfo), writeTime);
}

MovieRecord MovieRecordFrom(const ConversionInput& input, std::string_view xmlPath,
                            XmlValues v, int64_t writeTime) {
  MovieRecord r;
  r.Genre = std::move(v.Genre);
  r.Year = std::move(v.Year);
  r.Rating = std::move(v.Rating);

  std::string_view folderPath = xmlPath.substr(0, xmlPath.rfind('\\') + 1);
  std::string_view below = folderPath.size() > input.StartPath.size()
                               ? folderPath.substr(input.StartPath.size())
                               : std::string_view();
  if (!below.empty() && below.back() == '\\') below.remove_suffix(1);
  std::string cut(below.substr(0, kRelativeFolderCut));
  if (!cut.empty() && cut.back() == '\\') cut.pop_back();
  std::string relative = ToForwardSlashes(cut);
  r.RealFolder = below.empty() ? std::string(" ") : RealFolderUtf8(ToForwardSlashes(below));
  // The hash is of the real name in UTF-8 (cut as STMT.TXT's folder is), whatever
  // STMT.TXT shows: the same for a folder however its name travels in the program.
  r.HashCode = Md5Hex(RealFolderUtf8(relative));
  for (char& c : r.HashCode)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  // As UTF-8, STMT.TXT shows the bytes the table gets: a name that is UTF-8 already
  // (no Windows-1252 form) is not encoded a second time. Only a control character in a
  // name keeps its stand-in: STMT.TXT is one statement per line.
  r.Folder = input.FolderAsUtf8 ? FolderUtf8(relative, true) : std::move(relative);

  r.Timestamp = writeTime == 0
                    ? std::string(" ")
                    : IntToShort(static_cast<int32_t>(static_cast<uint32_t>(
                          FileTimeToUnixSeconds(writeTime) & 0xFFFFFFFF)));
  return r;
}

std::string InsertLine(std::string_view table, const MovieRecord& record) {
  return InsertStatement(table, {record.HashCode, record.Genre, record.Year, record.Rating,
                                 record.Folder, record.Timestamp});
}

MovieRow MakeMovieRow(MovieRecord record) {
  // The database gets every value's real text; the loader binds them, so nothing in
  // a file can change what the statement does.
  MovieRow row;
  row.values = {std::move(record.HashCode),
                Blank(XmlValueText(record.Genre)),
                Blank(XmlValueText(record.Year)),
                cp::MixedToUtf8(record.Rating),
                std::move(record.RealFolder),
                std::move(record.Timestamp)};
  return row;
}

MovieEntry MakeMovieEntry(const ConversionInput& input, std::string_view xmlPath,
                          std::string_view xmlText, int64_t writeTime) {
  return MakeMovieEntry(input, xmlPath, ExtractXmlValues(xmlText, input.ReadNfo), IsEmptyXml(xmlText),
                        writeTime);
}

MovieEntry MakeMovieEntry(const ConversionInput& input, std::string_view xmlPath,
                          XmlValues values, bool empty, int64_t writeTime) {
  MovieEntry entry;
  entry.Empty = empty;
  entry.Values = values;
  MovieRecord record = MovieRecordFrom(input, xmlPath, std::move(values), writeTime);
  entry.Line = InsertLine(input.Table, record);
  entry.Row = MakeMovieRow(std::move(record));
  return entry;
}
