#include "base/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The placeholders of a text in their order ("{2}{1}" gives "21").
std::string Placeholders(std::string_view text) {
  std::string out;
  for (size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '{' && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}')
      out += text[i + 1];
  return out;
}

// Restores the German default after a test that switched.
struct LanguageScope {
  explicit LanguageScope(Language l) { ChooseLanguage(l); }
  ~LanguageScope() { ChooseLanguage(Language::German); }
};

}  // namespace

TEST(Texts, EveryGermanTextHasAnEnglishOneWithTheSamePartsAndWidth) {
  for (size_t i = 0; i < static_cast<size_t>(Tx::Count); ++i) {
    const Tx id = static_cast<Tx>(i);
    const std::string_view de = TextIn(Language::German, id), en = TextIn(Language::English, id);
    ASSERT_FALSE(de.empty()) << "text " << i;
    ASSERT_FALSE(en.empty()) << "text " << i << " (" << de << ") has no English one";
    std::string wantParts = Placeholders(de), gotParts = Placeholders(en);
    std::sort(wantParts.begin(), wantParts.end());
    std::sort(gotParts.begin(), gotParts.end());
    EXPECT_EQ(gotParts, wantParts) << "parts of " << de << " / " << en;
    if (TextHasFixedWidth(id)) {
      EXPECT_EQ(en.size(), de.size()) << "width of " << de << " / " << en;
    }
    // The one line for scripts and the protocol's lines must stay one line each.
    EXPECT_EQ(en.find('\r'), std::string_view::npos) << en;
  }
}

TEST(Texts, TheChosenLanguageGivesItsTable) {
  EXPECT_EQ(ChosenLanguage(), Language::German);
  EXPECT_EQ(Text(Tx::NoErrorsRow), "Fehlerfrei :)");
  LanguageScope english(Language::English);
  EXPECT_EQ(Text(Tx::NoErrorsRow), "No errors :)");
  EXPECT_EQ(Text(Tx::NoErrors), "no errors");
}

TEST(Texts, PartsAreFilledInOnceAndNeverReadAsPlaceholders) {
  EXPECT_EQ(Text(Tx::TableIn, {"kat.db", "Movies"}), "Table in kat.db:  Movies");
  EXPECT_EQ(Text(Tx::TableIn, {"{2}", "{1}"}), "Table in {2}:  {1}");
  EXPECT_EQ(Text(Tx::TableIn, {"a"}), "Table in a:  ");  // a part not given is empty
  EXPECT_EQ(Text(Tx::Writing, {"M:\\{Filme}\\kat.db"}), "Schreibe M:\\{Filme}\\kat.db");
}

TEST(Texts, OnlyEnglishNamesEnglish) {
  struct Case {
    const char* value;
    Language language;
  } cases[] = {
      {"english", Language::English}, {"English", Language::English},
      {"ENGLISCH", Language::English}, {"deutsch", Language::German},
      {"", Language::German},          {"englishx", Language::German},
      {"en", Language::German},        {" english", Language::German},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageNamed(c.value), c.language) << c.value;
}
