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
  const LoadResult result = Convert();
  ASSERT_EQ(result.ErrorText, "");

  // DROP, BEGIN, CREATE, one INSERT per movie, COMMIT: a line break in a name must
  // not add lines, or the loader's line numbers would point at the wrong statement.
  const std::vector<std::string> lines = StatementLines();
  ASSERT_EQ(lines.size(), names.size() + 4);
  for (const std::string& line : lines) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);

  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back(Hex(name));
  std::sort(expected.begin(), expected.end());
  std::string want;
  for (const std::string& h : expected) want += h + "\n";
  EXPECT_EQ(Query("SELECT hex(Folder) FROM MovieData ORDER BY 1;"), want);
}

}  // namespace
