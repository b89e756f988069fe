/*
 * Pins the text half of the conversion down to exact strings: pulling genre, year and rating out
 * of XML text, hashing a folder name, and turning both into one record. The helpers are tested
 * first, and MakeMovieEntry then has to agree with them, so a failure in a helper usually shows up
 * in the record tests as well. Each record exists twice, as an SQL line holding the file's own
 * text and as a row of six values holding the decoded text. Bytes are spelled as hex escapes
 * wherever Windows-1252 and UTF-8 must be told apart.
 */
#include <gtest/gtest.h>

#include "conversion/conversion_steps.h"

namespace {

TEST(Md5, MatchesTheRfcTestSuite) {
  struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const Case& c : cases) EXPECT_EQ(Md5Hex(c.input), c.digest) << c.input;
  // Lengths around the padding edges (55, 56, 64 bytes) against known digests.
  EXPECT_EQ(Md5Hex(std::string(55, 'a')), "EF1772B6DFF9A122358552954AD0DF65");
  EXPECT_EQ(Md5Hex(std::string(56, 'a')), "3B0C8AC703F828B04C6C197006D17218");
  EXPECT_EQ(Md5Hex(std::string(64, 'a')), "014842D480B571495A4A0363793F7367");
}

// Inside a genres block each genre's trimmed text is joined with a slash, and an empty genre keeps
// its place, so A, nothing, B gives "A//B". A genre outside such a block counts only through its
// name tags, which is why plain text there yields nothing. Unclosed or reversed tags give an empty
// result.
TEST(ExtractXmlValues, GenreShapes) {
  struct Case {
    const char* what;
    const char* xml;
    const char* genre;
  } cases[] = {
      {"genres block", "<genres> <genre>Action</genre>  <genre>Drama</genre> </genres>",
       "Action/Drama"},
      {"closing block right after the last genre", "<genres><genre>Action</genre><genre>Drama</genre></genres>",
       "Action/Drama"},
      {"attributes on the genre tag", "<genres><genre id=\"7\"> Komödie </genre></genres>", "Komödie"},
      {"empty genre between two others", "<genres><genre>A</genre><genre></genre><genre>B</genre></genres>",
       "A//B"},
      {"single genre with names", "<genre><name>Action</name> <name> Drama </name></genre>",
       "Action/Drama"},
      {"single genre of plain text", "<genre>Action</genre><genre>Drama</genre>", ""},
      {"no genre at all", "<title>x</title>", ""},
      {"closing tags before opening ones", "</genre></genres><genres><genre>X", ""},
      {"unclosed name", "<genre><name>Action</genre>", ""},
      {"apostrophe kept", "<genres><genre>Children's</genre></genres>", "Children's"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractXmlValues(c.xml).Genre, c.genre) << c.what;
}

// The expected ratings fit a scale of ten halved and rounded half up, with larger numbers first
// divided by ten: 85 becomes 8.5, then 4.25, then 4, while 5 becomes 2.5, then 3. A negative
// number ends at 1. Text that is no plain decimal number, or that overflows like 1e999, gives a
// single blank, not an empty string.
TEST(ExtractXmlValues, RatingAndYear) {
  struct Case {
    const char* raw;
    const char* rating;
  } ratings[] = {{"85", "4"},  {"8.5", "4"}, {"10", "5"},   {"2.9", "1"}, {"-3", "1"},
                 {"8,5", " "}, {"abc", " "}, {"", " "},     {"5", "3"},   {"3", "2"},
                 {"9", "5"},   {"7", "4"},   {"1e1", "5"},  {"97", "5"},  {"1e999", " "},
                 {"  6.5 ", "3"}, {".", " "}, {"+7.", "4"}, {"nan", " "}, {"0x10", " "}};
  for (const auto& r : ratings)
    EXPECT_EQ(ExtractXmlValues(std::string("<rating>") + r.raw + "</rating>").Rating, r.rating)
        << r.raw;

  // A missing or unclosed year is an empty string here, unlike the rating's blank; the blank for
  // the year appears only in the finished record.
  struct YearCase {
    const char* xml;
    const char* year;
  } years[] = {{"<year> 2001 </year>", "2001"},
               {"<year lang=\"de\">2001</year>", "2001"},
               {"<year>", ""},
               {"<premiered>2001-01-01</premiered>", ""}};
  for (const auto& y : years) EXPECT_EQ(ExtractXmlValues(y.xml).Year, y.year) << y.xml;
}

TEST(ExtractXmlValues, EmptyTest) {
  // Long enough to pass the length check, so in the checks below only the presence of a tag
  // decides.
  std::string filler(120, 'x');
  EXPECT_TRUE(IsEmptyXml("<genre>Action</genre>"));            // too short
  EXPECT_TRUE(IsEmptyXml(filler));                               // no tag at all
  EXPECT_FALSE(IsEmptyXml(filler + "<rating name=\"x\">"));      // <rating alone counts
  EXPECT_FALSE(IsEmptyXml(filler + "<year>"));
}

TEST(TextHelpers, StatementLineHelpers) {
  // An empty value becomes one blank, so a column is not written as an empty literal.
  EXPECT_EQ(EscapeSqlText(""), " ");
  EXPECT_EQ(EscapeSqlText("Children's"), "Children''s");
  EXPECT_EQ(ToForwardSlashes(""), " ");
  EXPECT_EQ(ToForwardSlashes("A\\B\\C"), "A/B/C");

  EXPECT_EQ(Utf8Bytes("M\xFCller"), "M\xC3\xBCller");

  // File times count 100-nanosecond ticks from 1601, and the constant is 1970 on that scale. Ten
  // million ticks make a second, so the last case lies 1.5 seconds before 1970 and is cut to -1,
  // where rounding down would give -2.
  EXPECT_EQ(FileTimeToUnixSeconds(116444736000000000LL), 0);
  EXPECT_EQ(FileTimeToUnixSeconds(116444736000000000LL + 10000000LL * 86400), 86400);
  EXPECT_EQ(FileTimeToUnixSeconds(116444736000000000LL - 15000000LL), -1);  // toward zero
}

TEST(TextHelpers, RealFolderNames) {
  struct Case {
    const char* what;
    std::string program;
    std::string real;
  } cases[] = {
      {"plain", "Filme/Alpha", "Filme/Alpha"},
      {"Windows-1252 name", "Filme/M\xFCller", "Filme/M\xC3\xBCller"},
      {"euro sign", "\x80 Euro", "\xE2\x82\xAC Euro"},
      {"name without Windows-1252 form", "\xE6\x97\xA5\xE6\x9C\xAC/M\xFCller",
       "\xE6\x97\xA5\xE6\x9C\xAC/M\xC3\xBCller"},
      {"Windows-1252 text that looks like UTF-8", "\xC3\xBC", "\xC3\x83\xC2\xBC"},
  };
  // UTF-8 bytes stay as they are only for characters that Windows-1252 lacks. The pair C3 BC
  // spells a character that it has, so it is taken as two Windows-1252 characters and each is
  // encoded separately.
  for (const Case& c : cases) EXPECT_EQ(RealFolderUtf8(c.program), c.real) << c.what;
  EXPECT_EQ(Utf8ToCp1252Lossy("M\xC3\xBCller \xE6\x97\xA5"), "M\xFCller ?");
}

// A record is made from the path, the text and the time alone: nothing here exists on disk.
TEST(MakeMovieEntry, LineRowAndEmptyFlagFromPathAndText) {
  ConversionInput input;
  input.StartPath = "Q:\\Filme\\";
  input.Table = "T";
  const std::string path = "Q:\\Filme\\M\xFCller\\movie.xml";
  const std::string text = "<genres><genre>Kid's</genre></genres><rating>8</rating><year>2001</year>";
  const int64_t day = 116444736000000000LL + 10000000LL * 86400;
  // The record carries the digest in lower case while Md5Hex returns upper case. The cast to
  // unsigned char matters because tolower is undefined for negative values.
  std::string hash = Md5Hex("M\xC3\xBCller");
  for (char& c : hash) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  // The switch changes only the folder text inside the SQL line; hash and row must come out the
  // same either way. The doubled apostrophe likewise belongs to the line alone.
  for (bool utf8 : {false, true}) {
    input.FolderAsUtf8 = utf8;
    const MovieEntry e = MakeMovieEntry(input, path, text, day);
    const std::string folder = utf8 ? "M\xC3\xBCller" : "M\xFCller";
    EXPECT_EQ(e.Line, "INSERT into T Values ('" + hash + "','Kid''s','2001','4','" + folder + "','86400');");
    const std::array<std::string, 6> row = {hash, "Kid's", "2001", "4", "M\xC3\xBCller", "86400"};
    EXPECT_EQ(e.Row.values, row);
    EXPECT_TRUE(e.Empty);  // fewer than 100 characters
  }
  // The hundred added blanks lift the text over the length limit, so its tags now make it count as
  // filled. A file directly in the start folder has no relative folder, which is stored as a
  // blank.
  const MovieEntry atStart = MakeMovieEntry(input, "Q:\\Filme\\movie.xml", text + std::string(100, ' '), 0);
  EXPECT_FALSE(atStart.Empty);
  EXPECT_EQ(atStart.Row.values[4], " ");
  EXPECT_EQ(atStart.Row.values[5], " ");  // no time known
}

// The hash is the MD5 of the folder's real name in UTF-8, however the program carries
// the name; known digests, so that a change to a name's hash shows.
TEST(MakeMovieEntry, HashOfTheRealFolderName) {
  struct Case {
    const char* what;
    std::string programFolder;  // below the start path
    const char* hash;
  } cases[] = {
      {"ASCII", "Alpha", "6132295fcf5570fb8b0a944ef322a598"},
      {"Windows-1252 names", "Filme\\M\xFCller", "dcfdea647e35370b8797f75e4344081b"},
      {"euro sign and sharp s", "\x80 Euro\\Stra\xDF" "e", "6545391eb21f1c4969c0c337f12e80a9"},
      {"start folder itself", "", "7215ee9c7d9dc229d2921a40e899ec5f"},
      {"UTF-8 name beside a Windows-1252 one", "M\xFCller\\\xE6\x9D\xB1\xE4\xBA\xAC",
       "f7ae5c8cd24f9310e3f0c63fb02eaa7d"},
      {"character a Windows name cannot hold", "Was\xEF\x80\xBF (1999)",
       "2ef991e72172333c9dd1dbde1a8bef2f"},
      {"Windows-1252 text that reads as UTF-8", "\xC3\xBC", "5b2c63b1fa66afff631f06191980f5fd"},
  };
  ConversionInput input;
  input.StartPath = "Q:\\Filme\\";
  input.Table = "T";
  for (const Case& c : cases) {
    // The separator is added only for a real subfolder; otherwise the start path's own backslash
    // would be doubled.
    const std::string folder = c.programFolder.empty() ? "" : c.programFolder + "\\";
    for (bool utf8 : {false, true}) {
      input.FolderAsUtf8 = utf8;
      const MovieEntry e = MakeMovieEntry(input, input.StartPath + folder + "m.xml", "", 0);
      EXPECT_EQ(e.Row.values[0], c.hash) << c.what;
      // With a one-letter table name the text before the hash is exactly 23 characters long, and
      // an MD5 digest is 32 hex digits. A longer table name in this test would shift the offset.
      EXPECT_EQ(e.Line.substr(23, 32), c.hash) << c.what;
    }
  }

  // A long path is hashed as far as STMT.TXT shows it, the database's folder is whole.
  const std::string deep = std::string(200, 'a') + "\\" + std::string(150, 'b');
  const MovieEntry e = MakeMovieEntry(input, input.StartPath + deep + "\\m.xml", "", 0);
  std::string cut = deep.substr(0, 300);
  // Index 200 is the backslash after the 200 letters. The hash is taken over the form with forward
  // slashes, here 200 + 1 + 99 characters out of 351.
  cut[200] = '/';
  std::string hash = Md5Hex(cut);
  for (char& ch : hash) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(e.Row.values[0], hash);
  EXPECT_EQ(e.Row.values[4].size(), deep.size());
}

TEST(XmlValueText, DecodesReferencesAndCdataDropsControls) {
  struct Case {
    const char* what;
    // A std::string with an explicit length, because one case contains a zero byte that would end
    // a C string early.
    std::string text;
    std::string real;
  } cases[] = {
      {"predefined entities", "Sci-Fi &amp; Fantasy &lt;&gt;&quot;&apos;", "Sci-Fi & Fantasy <>\"'"},
      {"decimal and hex references", "&#38;&#x26;&#X26;&#xe9;&#x1F600;",
       "&&&#X26;\xC3\xA9\xF0\x9F\x98\x80"},
      {"leading zeros", "&#0038;", "&"},
      {"CDATA section", "<![CDATA[R&amp;B <x>]]> und &amp;", "R&amp;B <x> und &"},
      {"decoded once only", "&amp;lt; &lt;![CDATA[x]]>", "&lt; <![CDATA[x]]>"},
      {"unknown entity", "&foo; &nbsp;", "&foo; &nbsp;"},
      {"unterminated", "Tom &amp Jerry &#38", "Tom &amp Jerry &#38"},
      {"out of range", "&#1114112;&#x110000;&#0;&#xD800;&#99999999999999999999;",
       "&#1114112;&#x110000;&#0;&#xD800;&#99999999999999999999;"},
      {"not a number", "&#; &#x; &#12a; &#-1;", "&#; &#x; &#12a; &#-1;"},
      {"CDATA that never closes", "a &amp; <![CDATA[b &amp; c", "a & <![CDATA[b &amp; c"},
      {"controls from the file and from references",
       std::string("A\0\x01" "B\x7F" "C\tD\x1F", 9) + "&#9;&#1;&#x7F;&#x9F;&#xA0;&#10;&#13;E",
       "ABC\tD\t\xC2\xA0" "E"},
      {"control inside CDATA", "<![CDATA[a\x02" "b]]>", "ab"},
      {"Windows-1252 bytes beside UTF-8", "M\xFC" "ller & K\xC3\xB6nig", "M\xC3\xBCller & K\xC3\xB6nig"},
      {"C1 byte read as Windows-1252", "a\x81" "b\x80", "ab\xE2\x82\xAC"},
      {"only a reference to a control", "&#1;", ""},
  };
  // Decoding is a single pass, so "&amp;lt;" ends as "&lt;" and is not decoded again. A reference
  // that is malformed, unknown or out of range stays as written, including zero and the capital X
  // form, whereas a valid reference to a control character disappears. Tab survives, but line feed
  // and carriage return are dropped.
  for (const Case& c : cases) EXPECT_EQ(XmlValueText(c.text), c.real) << c.what;
}

// STMT.TXT keeps the file's text; the database gets the real text; the rating is
// read from the raw text, so both have the same one.
TEST(MakeMovieEntry, DatabaseGetsTheDecodedGenreAndYear) {
  ConversionInput input;
  input.StartPath = "Q:\\";
  input.Table = "T";
  const std::string text =
      "<genres><genre>Sci-Fi &amp; Fantasy</genre><genre><![CDATA[R&B]]></genre></genres>"
      "<rating>&#56;</rating><year>&#50;001</year>";
  const MovieEntry e = MakeMovieEntry(input, "Q:\\m.xml", text, 0);
  EXPECT_NE(e.Line.find("'Sci-Fi &amp; Fantasy/<![CDATA[R&B]]>','&#50;001',' ',"),
            std::string::npos)
      << e.Line;
  EXPECT_EQ(e.Row.values[1], "Sci-Fi & Fantasy/R&B");
  EXPECT_EQ(e.Row.values[2], "2001");
  // The reference stands for the digit 8, which would rate as 4 if it were decoded first; read raw
  // it is no number and gives a blank.
  EXPECT_EQ(e.Row.values[3], " ");
  // A value made of nothing but a control character is a blank, as an empty one is.
  EXPECT_EQ(MakeMovieEntry(input, "Q:\\m.xml", "<year>&#1;</year>", 0).Row.values[2], " ");
}

}  // namespace
