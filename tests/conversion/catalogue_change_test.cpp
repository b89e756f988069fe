// What a load changes in the catalogue, the guard's thresholds, the previous table read
// back without writing, and VORHER.TXT putting it back exactly.
#include "conversion_fixture.h"

using namespace conv_test;

namespace {

// The folder is derived from the hash, so the expected texts can name a movie by it. The shared
// default stamp keeps rows equal unless a test passes its own.
MovieRow Row(const std::string& hash, const std::string& genre, const std::string& year,
             const std::string& rating, const std::string& stamp = "1700000000") {
  return {{hash, genre, year, rating, "Filme/" + hash, stamp}};
}

// The change as one text a movie a line: "+ folder", "- folder", "~ folder: detail".
std::string Told(const CatalogueChange& c) {
  // The counts lead as added/removed/changed and the movies follow in the order of c.Movies, so
  // comparing the text checks that order as well.
  std::string out = std::to_string(c.Added) + "/" + std::to_string(c.Removed) + "/" +
                    std::to_string(c.Changed);
  for (const MovieChange& m : c.Movies) {
    out += m.What == MovieChange::Kind::Added ? "\n+ " : m.What == MovieChange::Kind::Removed ? "\n- " : "\n~ ";
    out += m.Folder;
    // Additions and removals are expected without a detail, hence no colon after their folder.
    if (!m.Detail.empty()) out += ": " + m.Detail;
  }
  return out;
}

// Every table row starts from the same movies a, b and c, paired by hash: b turned into b2 counts
// as one added and one removed, 1/1/0, with the addition told first.
TEST(CatalogueChange, EachKindOfChangeByHash) {
  const std::vector<MovieRow> before = {Row("a", "Drama", "1999", "6"), Row("b", "Krimi", "2001", "7"),
                                        Row("c", "Action", "2005", "8")};
  struct Case {
    const char* what;
    std::vector<MovieRow> after;
    std::string told;
  };
  const Case cases[] = {
      {"a new time stamp alone is no change",
       {Row("a", "Drama", "1999", "6", "1800000000"), Row("b", "Krimi", "2001", "7"), Row("c", "Action", "2005", "8")},
       "0/0/0"},
      {"added, in the new table's order",
       {Row("a", "Drama", "1999", "6"), Row("n", "Doku", "2020", "5"), Row("b", "Krimi", "2001", "7"),
        Row("c", "Action", "2005", "8")},
       "1/0/0\n+ Filme/n"},
      {"removed, in the old table's order",
       {Row("b", "Krimi", "2001", "7")},
       "0/2/0\n- Filme/a\n- Filme/c"},
      {"a renamed folder has another hash: one goes, one comes",
       {Row("a", "Drama", "1999", "6"), Row("b2", "Krimi", "2001", "7"), Row("c", "Action", "2005", "8")},
       "1/1/0\n+ Filme/b2\n- Filme/b"},
      {"edited and emptied: every column that differs",
       {Row("a", "Drama/Krimi", "1999", "6"), Row("b", " ", " ", " "), Row("c", "Action", "2005", "8")},
       "0/0/2\n~ Filme/a: Genre: Drama -> Drama/Krimi\n~ Filme/b: Genre: Krimi ->  , Year: 2001 ->  , Rating: 7 ->  "},
  };
  for (const Case& c : cases) EXPECT_EQ(Told(CompareCatalogues(before, c.after)), c.told) << c.what;
  // A hash that stands twice pairs once per row.
  EXPECT_EQ(Told(CompareCatalogues({Row("a", "X", "1", "1"), Row("a", "X", "1", "1")}, {Row("a", "X", "1", "1")})),
            "0/1/0\n- Filme/a");
  EXPECT_EQ(Told(CompareCatalogues({}, {Row("a", "X", "1", "1")})), "1/0/0\n+ Filme/a");
}

// The tenth is a strict limit: 5 of 50 passes, while 5 of 49 is too many since 50 > 49. Of 1908
// movies 190 may go (1900 < 1908) but not 191 (1910 > 1908). Fewer than five do not trigger it,
// even when 4 of 4 are gone.
TEST(CatalogueChange, TheGuardNeedsMoreThanATenthAndAtLeastFive) {
  struct Case {
    int32_t removed;
    size_t previous;
    bool tooMany;
  };
  const Case cases[] = {{0, 0, false},  {4, 4, false},   {5, 5, true},      {5, 50, false},
                        {5, 49, true},  {6, 60, false},  {7, 60, true},     {110, 1908, false},
                        {190, 1908, false}, {191, 1908, true}, {4, 30, false}};
  for (const Case& c : cases) {
    CatalogueChange change;
    change.Removed = c.removed;
    EXPECT_EQ(RemovesTooMany(change, c.previous), c.tooMany) << c.removed << " of " << c.previous;
  }
}

class PreviousTable : public ConversionTest {};

TEST_F(PreviousTable, NoDatabaseIsNoTableAndStaysMissing) {
  WriteBytes(Movies("Alpha/movie.xml"), MovieXml("<genre>Drama</genre>", "5", "1990"));
  // A missing database still returns true; the outcome is in Found. SQLite's default way of
  // opening would create the file, so the last check holds the read to leaving the disk as it was.
  ASSERT_TRUE(ReadPreviousTable(NewRun()));
  EXPECT_EQ(run_.Previous.Found, PreviousTableRecord::Shape::None);
  EXPECT_EQ(run_.Previous.ErrorText, "");
  EXPECT_FALSE(fs::exists(Db()));
}

TEST_F(PreviousTable, ATableOfAnotherShapeCountsAsNone) {
  for (const char* create : {"CREATE TABLE MovieData (x);",
                             "CREATE TABLE MovieData (HashCode TEXT, Genre TEXT, Year TEXT, Rating TEXT, Folder TEXT);",
                             "CREATE TABLE MovieData (HashCode TEXT, Genre TEXT, Year INTEGER, Rating TEXT, Folder TEXT, Timestamp TEXT);"}) {
    fs::remove(Db());
    // Where the table has a HashCode column, this row shows that Rows stays empty because of the
    // shape and not for lack of data.
    Query(std::string(create) + " INSERT INTO MovieData (HashCode) VALUES ('a');");
    ASSERT_TRUE(ReadPreviousTable(NewRun()));
    EXPECT_EQ(run_.Previous.Found, PreviousTableRecord::Shape::Other) << create;
    EXPECT_TRUE(run_.Previous.Rows.empty());
  }
  fs::remove(Db());
  // A database without a MovieData table is None, unlike one whose MovieData has other columns or
  // types.
  Query("CREATE TABLE Other (x);");
  ASSERT_TRUE(ReadPreviousTable(NewRun()));
  EXPECT_EQ(run_.Previous.Found, PreviousTableRecord::Shape::None);
}

// The replaced table comes back row for row, bytes and all, whatever STMT.TXT's form:
// a folder name that is not ASCII, quotes in the values, an empty value.
TEST_F(PreviousTable, ItsScriptPutsTheExactTableBack) {
  WriteBytes(Movies("M\xC3\xBCller's \"Film\" (1990)/movie.xml"),
             MovieXml("<genre>Kom\xC3\xB6" "die</genre><genre>Rock'n'Roll</genre>", "5", "1990"));
  WriteBytes(Movies("Beta/movie.xml"), MovieXml("<genre>Drama</genre>", "7", "2001"));
  for (bool utf8 : {false, true}) {
    input_.FolderAsUtf8 = utf8;
    fs::remove(Db());
    ASSERT_EQ(Convert().ErrorText, "");
    Query("INSERT INTO MovieData VALUES ('h', '', 'x''y', '\xE2\x82\xAC', 'Filme/\xE6\x97\xA5', '1');");
    // quote() writes each value as an SQL literal, so the text '5', the number 5, NULL and an
    // empty text stay distinct in the comparison.
    const std::string before = Query("SELECT quote(HashCode), quote(Genre), quote(Year), quote(Rating), "
                                     "quote(Folder), quote(Timestamp) FROM MovieData;");
    ASSERT_NE(before.find("M\xC3\xBCller''s \"Film\" (1990)"), std::string::npos) << before;

    // NewRun clears run_, so the rows kept below come from this read of the database and not from
    // the conversion.
    ASSERT_TRUE(ReadPreviousTable(NewRun()));
    ASSERT_EQ(run_.Previous.Found, PreviousTableRecord::Shape::Catalogue);
    EXPECT_EQ(run_.Previous.Rows.size(), 3u);
    std::string path, reason;
    ASSERT_TRUE(KeepPreviousTable(run_, path, reason)) << reason;
    const fs::path script = root_ / "prog" / "VORHER.TXT";
    ASSERT_TRUE(fs::exists(script));
    const std::vector<std::string> lines = Lines(ReadBytes(script));
    // One line for each row and four around them, 3 + 4 = 7, as in a load, whose commit stands in
    // line n + 4.
    ASSERT_EQ(lines.size(), 3u + 4u);
    EXPECT_EQ(lines.front(), "DROP TABLE IF EXISTS MovieData;");
    EXPECT_EQ(lines.back(), "COMMIT TRANSACTION;");

    // A table of another shape takes the place of the old one, so the rows compared below can only
    // come from the script.
    Query("DROP TABLE MovieData; CREATE TABLE MovieData (x); INSERT INTO MovieData VALUES (1);");
    // The script runs in the sqlite3 command, outside the loader; error output is joined in, so an
    // empty text means no statement was refused.
    EXPECT_EQ(Shell("sqlite3 -batch " + Quote(Db().string()) + " < " + Quote(script.string()) + " 2>&1"), "");
    EXPECT_EQ(Query("SELECT quote(HashCode), quote(Genre), quote(Year), quote(Rating), "
                    "quote(Folder), quote(Timestamp) FROM MovieData;"),
              before)
        << "FolderAsUtf8 " << utf8;
  }
}

}  // namespace
