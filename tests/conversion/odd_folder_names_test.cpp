// Folder names that a Windows name cannot hold (possible on Linux): the statement
// file keeps one statement per line, and the database gets the real name on disk.
#include <algorithm>

#include "conversion_fixture.h"

namespace {

using conv_test::ConversionTest;

std::string Hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST_F(ConversionTest, ControlAndReservedCharactersInFolderNames) {
  const std::vector<std::string> names = {"Frage?Zeichen", "Zeile\rUmbruch", "neue\nZeile",
                                          "Tab\tStopp", "Stern*<>|\""};
  for (const std::string& name : names)
    conv_test::WriteBytes(Movies(name) / "movie.xml",
                          conv_test::MovieXml("<genre>Drama</genre>", "8", "1999"));
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "FolderAsUtf8 on" : "FolderAsUtf8 off");
    input_.FolderAsUtf8 = utf8;
    const LoadResult result = Convert();
    ASSERT_EQ(result.ErrorText, "");

    // DROP, BEGIN, CREATE, one INSERT per movie, COMMIT: a line break in a name must
    // not add lines, or the loader's line numbers would point at the wrong statement.
    const std::vector<std::string> lines = StatementLines();
    ASSERT_EQ(lines.size(), names.size() + 4);
    for (const std::string& line : lines) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
  }

  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back(Hex(name));
  std::sort(expected.begin(), expected.end());
  std::string want;
  for (const std::string& h : expected) want += h + "\n";
  EXPECT_EQ(Query("SELECT hex(Folder) FROM MovieData ORDER BY 1;"), want);
}

// The hash code is the MD5 of the real relative path in UTF-8: names with a
// Windows-1252 form keep their hash, the others are hashed by their real name.
TEST_F(ConversionTest, HashCodeIsOfTheRealFolderName) {
  for (const char* name : {"Filme/M\xC3\xBCller", "M\xC3\xBCller/\xE6\x9D\xB1\xE4\xBA\xAC",
                           "Was? (1999)"})
    conv_test::WriteBytes(Movies(name) / "movie.xml",
                          conv_test::MovieXml("<genre>Drama</genre>", "8", "1999"));
  ASSERT_EQ(Convert().ErrorText, "");
  EXPECT_EQ(Query("SELECT Folder, HashCode FROM MovieData ORDER BY Folder;"),
            "Filme/M\xC3\xBCller|dcfdea647e35370b8797f75e4344081b\n"
            "M\xC3\xBCller/\xE6\x9D\xB1\xE4\xBA\xAC|f7ae5c8cd24f9310e3f0c63fb02eaa7d\n"
            "Was? (1999)|2ef991e72172333c9dd1dbde1a8bef2f\n");
}

}  // namespace
