// Information files as saved by other tools: UTF-16 with a byte-order mark, a UTF-8
// mark, and XML references in the values; read on disk, checked in STMT.TXT and in
// the database.
#include "conversion_fixture.h"

#include "platform/codepage.h"

using namespace conv_test;

namespace {

// UTF-8 text as UTF-16 units of the given byte order (the texts here stay in the BMP).
std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const size_t n = cp::DecodeUtf8(utf8, i, c);
    i += n == 0 ? 1 : n;
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

const std::string kLe = "\xFF\xFE", kBe = "\xFE\xFF", kUtf8Mark = "\xEF\xBB\xBF";

class MovieFileTextTest : public ConversionTest {
 protected:
  std::vector<std::string> EmptyXmlLines() {
    std::vector<std::string> out;
    for (const std::string& line : ProtocolLines())
      if (line.rfind("\"Leere XML\"", 0) == 0) out.push_back(line);
    return out;
  }
};

TEST_F(MovieFileTextTest, Utf16AndMarkedFilesGiveTheRowsOfTheUtf8File) {
  const std::string xml =
      MovieXml("<genre>Sci-Fi &amp; Fantasy</genre><genre>Kom\xC3\xB6" "die</genre>", "8.5", "2001");
  WriteBytes(Movies("a-utf8/movie.xml"), xml);
  WriteBytes(Movies("b-utf8-mark/movie.xml"), kUtf8Mark + xml);
  WriteBytes(Movies("c-le/movie.xml"), kLe + Utf16(xml, false));
  WriteBytes(Movies("d-be/movie.xml"), kBe + Utf16(xml, true));
  WriteBytes(Movies("e-le-odd/movie.xml"), kLe + Utf16(xml, false) + "<");
  ASSERT_EQ(Convert().ErrorText, "");

  const std::string row = "Sci-Fi & Fantasy/Kom\xC3\xB6" "die|2001|4\n";
  std::string rows;
  for (int i = 0; i < 5; ++i) rows += row;
  EXPECT_EQ(Query("SELECT Genre, Year, Rating FROM MovieData ORDER BY Folder;"), rows);
  const std::vector<std::string> lines = StatementLines();
  ASSERT_EQ(lines.size(), 9u);
  for (size_t i = 3; i < 8; ++i)
    EXPECT_NE(lines[i].find("','Sci-Fi &amp; Fantasy/Kom\xC3\xB6" "die','2001','4','"),
              std::string::npos)
        << lines[i];
  EXPECT_EQ(run_.ScanCounters.EmptyXmlCount, 0);
  EXPECT_EQ(EmptyXmlLines(), std::vector<std::string>{});
}

TEST_F(MovieFileTextTest, BrokenUtf16AndFilesWithoutMark) {
  const std::string filler(100, ' ');
  // A lone high surrogate in the genre.
  WriteBytes(Movies("lone/movie.xml"), kLe + Utf16("<genres><genre>", false) + "\x3D\xD8" +
                                           Utf16("x</genre></genres>" + filler, false));
  WriteBytes(Movies("mark-only/movie.xml"), kBe);
  WriteBytes(Movies("odd-mark/movie.xml"), kLe + "<");
  // Without a mark a file is its bytes: the tags are not found between the zero bytes.
  WriteBytes(Movies("no-mark/movie.xml"),
             Utf16(MovieXml("<genre>Drama</genre>", "8", "1999"), false));
  ASSERT_EQ(Convert().ErrorText, "");

  EXPECT_EQ(Query("SELECT Folder, Genre, Year, Rating FROM MovieData ORDER BY Folder;"),
            "lone|\xEF\xBF\xBDx| | \n"
            "mark-only| | | \n"
            "no-mark| | | \n"
            "odd-mark| | | \n");
  EXPECT_EQ(run_.ScanCounters.EmptyXmlCount, 3);
  const std::vector<std::string> expected = {"\"Leere XML\":  " + Start() + "mark-only\\movie.xml",
                                             "\"Leere XML\":  " + Start() + "no-mark\\movie.xml",
                                             "\"Leere XML\":  " + Start() + "odd-mark\\movie.xml"};
  EXPECT_EQ(EmptyXmlLines(), expected);
}

TEST_F(MovieFileTextTest, DatabaseGetsTheRealTextStatementFileTheFilesText) {
  WriteBytes(Movies("refs/movie.xml"),
             MovieXml("<genre>Tom &amp; Jerry &foo; &amp</genre><genre><![CDATA[R&B]]></genre>"
                      "<genre>&#x26;&#1114112;&#0;</genre><genre>a&#1;b&#9;c</genre>",
                      "&#56;", "<![CDATA[1999"));
  ASSERT_EQ(Convert().ErrorText, "");
  EXPECT_EQ(Query("SELECT Genre, Year, Rating FROM MovieData;"),
            "Tom & Jerry &foo; &amp/R&B/&&#1114112;&#0;/ab\tc|<![CDATA[1999| \n");
  const std::vector<std::string> lines = StatementLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[3].find("','Tom &amp; Jerry &foo; &amp/<![CDATA[R&B]]>/&#x26;&#1114112;&#0;/"
                          "a&#1;b&#9;c','<![CDATA[1999',' ','refs','"),
            std::string::npos)
      << lines[3];
}

}  // namespace

// A huge information file (sparse here) is read as its first 4 MiB: its row comes from
// its start, the protocol names it, and the run neither stalls nor runs out of memory.
// (Its own fixture name: it runs under Wine too.)
class HugeMovieFile : public ConversionTest {};

TEST_F(HugeMovieFile, IsReadAsItsStart) {
  const std::string xml = MovieXml("<genre>Western</genre>", "7", "1965");
  const uintmax_t limit = uintmax_t{4} << 20;
  struct Case {
    const char* folder;
    uintmax_t size;
    bool cut;
  } cases[] = {
      {"a-limit", limit, false},
      {"b-limit-plus-one", limit + 1, true},
      {"c-2-gb", uintmax_t{2} << 30, true},
      {"d-100-gb", uintmax_t{100} << 30, true},
  };
  // A file system (or Wine) that cannot hold a size leaves that case out.
  std::vector<Case> made;
  for (const Case& c : cases) {
    const fs::path file = Movies(std::string(c.folder) + "/movie.xml");
    WriteBytes(file, xml);
    std::error_code ec;
    fs::resize_file(file, c.size, ec);
    if (ec)
      fs::remove_all(Movies(c.folder));
    else
      made.push_back(c);
  }
  ASSERT_GE(made.size(), 3u) << "not even a file of 2 GB here";
  for (const Case& c : made) {
    std::string text;
    int64_t writeTime = 0;
    bool cut = !c.cut;
    ASSERT_TRUE(ReadMovieText(Start() + c.folder + "\\movie.xml", text, writeTime, &cut));
    EXPECT_EQ(cut, c.cut) << c.folder;
    EXPECT_LE(text.size(), limit) << c.folder;
  }
  for (int workers : {1, 4}) {
    input_.Workers = workers;
    ASSERT_EQ(Convert().ErrorText, "");
    ASSERT_EQ(run_.StatementList.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i) {
      const MovieRow& row = run_.StatementList[i];
      EXPECT_EQ(row.values[4], made[i].folder);
      EXPECT_EQ(row.values[1], "Western");
      EXPECT_EQ(row.values[2], "1965");
    }
  }
  std::vector<std::string> cutLines;
  for (const std::string& line : ProtocolLines())
    if (line.rfind("\"Gro\xDF" "e XML\"", 0) == 0) cutLines.push_back(line);
  std::vector<std::string> expected;
  for (int run = 0; run < 2; ++run)
    for (const Case& c : made)
      if (c.cut)
        expected.push_back("\"Gro\xDF" "e XML\", nur der Anfang gelesen:  " + Start() + c.folder +
                           "\\movie.xml");
  EXPECT_EQ(cutLines, expected);
}
