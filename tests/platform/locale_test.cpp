// Sort keys, separators of the "C" locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// The order the folder scan uses: collation key, ties by bytes.
std::vector<std::string> Sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
    std::string ka = plat::CollationKey(a), kb = plat::CollationKey(b);
    return ka != kb ? ka < kb : a < b;
  });
  return texts;
}

TEST(CollationKey, IgnoresCaseButNotAccentsTiesByBytes) {
  EXPECT_EQ(plat::CollationKey("Film"), plat::CollationKey("FILM"));
  EXPECT_NE(plat::CollationKey("a"), plat::CollationKey("\xE4"));  // ä
  EXPECT_EQ(Sorted({"b", "\xE4", "a", "B", "A", "\xC4"}),
            (std::vector<std::string>{"A", "a", "\xC4", "\xE4", "B", "b"}));
  EXPECT_EQ(Sorted({"film10", "Film2", "film1"}),
            (std::vector<std::string>{"film1", "film10", "Film2"}));
}

TEST(CollationKey, BackslashAndBlankKeepTheirPlace) {
  // A folder's files come before those of a sibling whose name continues the folder's.
  EXPECT_EQ(Sorted({"C:\\F\\AB\\z.xml", "C:\\F\\A\\x.xml", "C:\\F\\A B\\y.xml", "C:\\F\\A\\y.xml"}),
            (std::vector<std::string>{"C:\\F\\A B\\y.xml", "C:\\F\\A\\x.xml", "C:\\F\\A\\y.xml",
                                      "C:\\F\\AB\\z.xml"}));
  EXPECT_NE(plat::CollationKey("ab"), plat::CollationKey("a b"));
  EXPECT_NE(plat::CollationKey("ab"), plat::CollationKey("a\\b"));
  EXPECT_LT(plat::CollationKey(""), plat::CollationKey("a"));
  EXPECT_LT(plat::CollationKey("a"), plat::CollationKey("a\\"));
}

TEST(Separators, CLocale) {
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(plat::DecimalSeparator(), '.');
  EXPECT_EQ(plat::ThousandsSeparator(), 0);
  EXPECT_EQ(plat::TimeSeparator(), ':');
}

}  // namespace
