// The reading of media managers' files: their shapes one by one, the sample tree (the
// player's shape) unchanged by it, and real files of other projects with and without it.
#include "conversion/nfo_reading.h"

#include "conversion_fixture.h"

using namespace conv_test;

namespace {

// One row of the table below: a fragment of a movie file and the three values it must give. The
// expected values are plain text because they are compared with what would go into the catalogue,
// not with parsed numbers.
struct Shape {
  const char* what;
  // Only the inside of the movie element; the test puts the opening and closing tags around it.
  std::string xml;
  // Several names are joined by "/" in file order; an empty string means that no genre was found.
  const char* genre;
  // A digit from 1 to 5, or a single blank for "not rated". The blank is not an empty string,
  // unlike a missing genre or year.
  const char* rating;
  const char* year;
};

// The expected ratings fit one rule: bring the value to a scale of 10, halve it and round a half
// up. So 6.4 gives 3.2 and "3", 9 gives 4.5 and "5", 67 of 100 becomes 6.7, then 3.35 and "3", and
// 4.5 of 5 becomes 9 and "5". A value above 10 without a stated maximum counts as one of 100: 85
// gives "4".
TEST(NfoReading, TheMediaManagersShapes) {
  const std::string movie = "<movie><title>T</title>";
  // The rows also fix which source wins. For the rating it is the plain rating element, then the
  // ratings block, then the user rating, then the community rating; for the year it is year,
  // premiered, releasedate. A source that is empty or 0 gives way to the next one, so a change to
  // this order shows up as a failing row.
  const Shape shapes[] = {
      {"repeated genres", "<genre>Action</genre>\t<genre> Science Fiction </genre><genre>Drama</genre>",
       "Action/Science Fiction/Drama", " ", ""},
      {"empty and self-closed genres left out",
       "<genre></genre><genre>  </genre><genre/><genre>Drama</genre><genre clear=\"true\">Krimi</genre>",
       "Drama/Krimi", " ", ""},
      {"a genre holding elements is no name", "<genre>A</genre><genre><name>B</name></genre>", "A", " ", ""},
      {"entities and CDATA stay for the database", "<genre>R&amp;B</genre><genre><![CDATA[Sci-Fi]]></genre>",
       "R&amp;B/<![CDATA[Sci-Fi]]>", " ", ""},
      {"the player's genres block wins", "<genres><genre>Heimat</genre></genres><genre>Action</genre>",
       "Heimat", " ", ""},
      {"the player's names win", "<genre><name>Heimat</name></genre><genre>Action</genre>", "Heimat", " ", ""},
      {"ratings block: the default one",
       "<ratings><rating name=\"imdb\" max=\"10\"><value>9.5</value></rating>"
       "<rating name=\"tmdb\" max=\"10\" default=\"true\"><value>6.4</value><votes>3</votes></rating></ratings>",
       "", "3", ""},
      {"ratings block: no default, the first",
       "<ratings><rating name=\"a\" max=\"10\" default=\"false\"><value>7.2</value></rating>"
       "<rating name=\"b\"><value>1</value></rating></ratings>",
       "", "4", ""},
      {"ratings block: read against max 100", "<ratings><rating name='metascore' max='100'><value>67</value></rating></ratings>",
       "", "3", ""},
      {"ratings block: max 5", "<ratings><rating name=\"x\" max=\"5\" default=\"true\"><value>4.5</value></rating></ratings>",
       "", "5", ""},
      {"ratings block: max 0 is no max", "<ratings><rating max=\"0\"><value>5</value></rating></ratings>",
       "", "3", ""},
      {"ratings block: no max, the five steps", "<ratings><rating name=\"x\"><value>85</value></rating></ratings>",
       "", "4", ""},
      {"ratings block: a default of 0 gives way", "<ratings><rating name=\"x\" default=\"true\"><value>0</value>"
       "</rating><rating name=\"y\"><value>\t5.5 </value></rating></ratings>", "", "3", ""},
      {"community rating", "<communityrating>7.5</communityrating>", "", "4", ""},
      {"user rating before community rating",
       "<communityrating>9.5</communityrating><userrating>3</userrating>", "", "2", ""},
      {"a user rating of 0 gives way", "<userrating>0</userrating><criticrating>87</criticrating>", "", "4", ""},
      {"a ratings block before the single ratings",
       "<userrating>9</userrating><ratings><rating name=\"x\"><value>5</value></rating></ratings>", "", "3", ""},
      {"decimal comma", "<rating>7,5</rating>", "", "4", ""},
      {"decimal comma in a block", "<ratings><rating><value>8,9</value></rating></ratings>", "", "4", ""},
      {"two commas are no number", "<rating>7,5,1</rating>", "", " ", ""},
      {"zero is not rated", "<rating>0.0</rating>", "", " ", ""},
      {"zero gives way to the block",
       "<rating>0</rating><ratings><rating name=\"x\"><value>9</value></rating></ratings>", "", "5", ""},
      {"the player's rating wins", "<rating>2</rating><ratings><rating><value>9</value></rating></ratings>",
       "", "1", ""},
      {"a rating in CDATA", "<communityrating><![CDATA[6.1]]></communityrating>", "", "3", ""},
      {"premiered only", "<premiered>2017-11-15</premiered>", "", " ", "2017"},
      {"releasedate, German form", "<releasedate>15.11.2017</releasedate>", "", " ", "2017"},
      {"releasedate, day and month of one digit", "<releasedate>1.2.1999</releasedate>", "", " ", "1999"},
      {"premiered with a time", "<premiered> 2002-10-31T00:00:00 </premiered>", "", " ", "2002"},
      {"an empty premiered gives way to releasedate", "<premiered></premiered><releasedate>2001-01-01</releasedate>",
       "", " ", "2001"},
      {"an empty year gives way", "<year></year><premiered>2016-03-09</premiered>", "", " ", "2016"},
      {"the year wins", "<year>2016</year><premiered>2015-01-01</premiered>", "", " ", "2016"},
      {"no date", "<premiered>bald</premiered><releasedate>15.11.17</releasedate>", "", " ", ""},
      {"mixed separators are no date", "<premiered>15.11-2017</premiered>", "", " ", ""},
  };
  for (const Shape& s : shapes) {
    // The same title stands before each fragment, so an element is found behind other content and
    // not just at the start of the text.
    const XmlValues v = ExtractXmlValues(movie + s.xml + "</movie>", true);
    // The checks do not stop the loop: one run reports each failing shape by its description.
    EXPECT_EQ(v.Genre, s.genre) << s.what;
    EXPECT_EQ(v.Rating, s.rating) << s.what;
    EXPECT_EQ(v.Year, s.year) << s.what;
  }
}

// Broken shapes give nothing rather than a piece of markup.
TEST(NfoReading, BrokenShapesGiveNothing) {
  // These texts go in without a movie element around them, so a cut-off tag really is the end of
  // the input. With a closing tag appended, the missing ">" of the premiered row would be supplied
  // by what follows. The other rows have parts that are complete but misplaced: a closing tag
  // before its opening one, or a value outside a rating.
  for (const char* xml :
       {"<genre>Action", "<genre", "<genre x=\"1\"", "<ratings><rating name=\"x\"><value>5</value>",
        "<ratings><rating name=\"x\" max=\"10\" default=\"true\"></rating></ratings>",
        "</ratings><ratings>", "<premiered>2017</premiered", "<communityrating>abc</communityrating>",
        "<genre></genre><genre>", "<ratings><value>7</value></ratings>"}) {
    const XmlValues v = ExtractXmlValues(xml, true);
    EXPECT_EQ(v.Genre, "") << xml;
    EXPECT_EQ(v.Year, "") << xml;
    // Not rated is the blank here too, while genre and year stay empty.
    EXPECT_EQ(v.Rating, " ") << xml;
  }
}

// Through the whole conversion: the tree, STMT.TXT and the database.
class NfoConversion : public ConversionTest {
 protected:
  // What the runs with the two settings are compared by, copied out because the next run replaces
  // the files it came from.
  struct Output {
    std::vector<std::string> statements;
    // The table as one text, ordered by rowid, so a changed order of the movies counts as a
    // difference too.
    std::string rows;
  };
  // Runs one full conversion with the given setting and returns its script and table. The setting
  // stays in input_ afterwards, and run_ holds this run's counters until the next call, so a test
  // must read them in between.
  Output ConvertWith(bool readNfo) {
    input_.ReadNfo = readNfo;
    // Each run reads every file: the kept file belongs to the other setting's run.
    fs::remove(root_ / "prog" / "XMLSTAND.DAT");
    // EXPECT and not ASSERT, since a fatal assertion can only stand in a function returning void.
    // A failed run is reported and its outputs are still collected.
    EXPECT_EQ(Convert().ErrorText, "");
    return {StatementLines(), Query("SELECT * FROM MovieData ORDER BY rowid;")};
  }
};

// Files in the player's own shape give the same script and table with the reading on,
// but for the one rating the player's rules cannot read: "7,5".
TEST_F(NfoConversion, ThePlayersShapeIsReadAsBefore) {
  fs::copy(VORLA_SOURCE_DIR "/sample", Movies(), fs::copy_options::recursive);
  // Not const: the one expected difference is written into this result before the comparison.
  Output off = ConvertWith(false);
  const Output on = ConvertWith(true);
  // Two empty scripts would be equal as well; this makes sure that the sample was really
  // converted.
  ASSERT_GT(off.statements.size(), 20u);
  // Changes the first occurrence only. The assertion leaves just this lambda, not the test, but it
  // keeps npos from reaching the replacement, which would throw.
  const auto replace = [](std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  // 7,5 halved is 3.75, hence '4' in place of the blank. Only the line naming this movie is
  // touched, as another movie of the same year may rightly be unrated.
  for (std::string& line : off.statements)
    if (line.find("Der Fall Oberholzer") != std::string::npos) replace(line, "'1973',' '", "'1973','4'");
  // The rows are one long text, so the search includes genre and folder to hit the right movie.
  replace(off.rows, "1973| |Krimi/Der Fall Oberholzer", "1973|4|Krimi/Der Fall Oberholzer");
  EXPECT_EQ(on.statements, off.statements);
  EXPECT_EQ(on.rows, off.rows);
}

// Files that nobody on this team wrote, each as a movie folder's MOVIE.XML: without the
// reading what the player's rules give, with it what the file holds (and its own
// project's tests assert).
TEST_F(NfoConversion, RealMovieFiles) {
  const fs::path source = fs::path(VORLA_SOURCE_DIR "/../shared/fixtures/real-nfo");
  if (!fs::exists(source)) GTEST_SKIP() << "no real movie files here";
  // As the table holds them: here a missing genre or year is a blank too, not the empty string
  // that the extraction gives.
  struct Values {
    const char *genre, *rating, *year;
  };
  struct Case {
    const char* project;
    // Looked up by name at any depth below the project's folder.
    const char* file;
    Values off, on;
  } cases[] = {
      {"DorkManager", "movie.nfo", {" ", "4", "2024"},
       {"Animation/Action/Family/Comedy/Fantasy", "4", "2024"}},
      {"ErsatzTV", "EpisodeInvalidCharacters.nfo", {" ", " ", " "}, {" ", " ", " "}},
      {"MediaElch", "kodi_v18_Rammstein_in_Amerika_2015_Original.nfo", {" ", " ", "2015"},
       {"Documentary/Music", "4", "2015"}},
      {"MediaElch", "kodi_v18_concert_empty.nfo", {" ", " ", " "}, {" ", " ", " "}},
      {"MediaElch", "kodi_v18_movie_all.nfo", {" ", " ", "2016"},
       {"Adventure/Science Fiction", "3", "2016"}},
      {"MediaElch", "kodi_v18_movie_empty.nfo", {" ", " ", " "}, {" ", " ", " "}},
      {"dvdprofiler2xbmc", "Die Hard - 1988.nfo", {" ", "4", "1988"},
       {"Action/Suspense/Thriller", "4", "1988"}},
      {"jellycledata", "movie.nfo", {" ", " ", " "}, {"Musical Theater/Bootleg", " ", "2020"}},
      {"jellyfin", "CommunityRating.nfo", {" ", " ", " "}, {" ", "4", " "}},
      {"jellyfin", "CommunityRating_Comma.nfo", {" ", " ", " "}, {" ", "4", " "}},
      // 15.5 is read as on a scale of 100, as the player's rule reads it.
      {"jellyfin", "CommunityRating_OutOfRange.nfo", {" ", " ", " "}, {" ", "1", " "}},
      {"jellyfin", "Imdb.nfo", {" ", " ", " "}, {" ", " ", " "}},
      {"jellyfin", "Justice League.nfo", {" ", " ", "2017"},
       {"Action/Adventure/Fantasy/Sci-Fi", "3", "2017"}},
      {"jellyfin", "Lilo & Stitch.nfo", {" ", " ", " "}, {" ", " ", " "}},
      {"jellyfin", "Radarr.nfo", {" ", " ", " "}, {" ", " ", " "}},
      {"nforeader", "movie.nfo", {" ", " ", "2021"}, {"SuperHero", "4", "2021"}},
      {"tinyMediaManager", "emby_multiple_sets.nfo", {" ", "4", "2002"},
       {"Horror/Thriller/Science Fiction", "4", "2002"}},
      {"tinyMediaManager", "justImdbUrl.nfo", {" ", " ", " "}, {" ", " ", " "}},
      {"tinyMediaManager", "kodi.nfo", {" ", "3", "2009"},
       {"Animation/Science Fiction/Action/Adventure/Thriller", "3", "2009"}},
      {"tinyMediaManager", "kodi14.2.nfo", {" ", "4", "2005"}, {"Action/Crime/Drama", "4", "2005"}},
      {"tinyMediaManager", "kodi17.0.nfo", {" ", " ", "2005"}, {"Action/Crime/Drama", "4", "2005"}},
      {"tinyMediaManager", "kodi2.nfo", {" ", "3", "2009"},
       {"Animation/Science Fiction/Action/Adventure/Thriller", "3", "2009"}},
      {"tinyMediaManager", "mp-legacy.nfo", {"Animation/Science Fiction/Action/Adventure/Thriller", "3", "2009"},
       {"Animation/Science Fiction/Action/Adventure/Thriller", "3", "2009"}},
      {"tinyMediaManager", "mp-moving_pictures.nfo", {" ", "4", "2016"},
       {"Drama/Horror/Mystery/Sci-Fi/Thriller", "4", "2016"}},
      {"tinyMediaManager", "mp-myvideo.nfo", {" ", "3", "2000"},
       {"Comedy/\xD0\xB1\xD0\xBE\xD0\xB5\xD0\xB2\xD0\xB8\xD0\xBA/"
        "\xD0\xBA\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB8\xD0\xBD\xD0\xB0\xD0\xBB", "3", "2000"}},
      {"tinyMediaManager", "nextpvr.xml", {"Soap / Melodrama / Folkloric/Sci-Fi & Fantasy", " ", " "},
       {"Soap / Melodrama / Folkloric/Sci-Fi & Fantasy", " ", " "}},
      {"tinyMediaManager", "MSmixed.nfo", {" ", " ", "1995"}, {" ", " ", "1995"}},
      {"tinyMediaManager", "another_extra.nfo", {" ", " ", " "}, {" ", " ", " "}},
      // tinyMediaManager writes 0.0 for "not rated".
      {"tinyMediaManager", "movie with set graphics.nfo", {" ", "1", " "}, {" ", " ", " "}},
      {"yamj-v3", "Avatar (2009).nfo", {" ", "5", " "}, {" ", "5", " "}},
      {"yamj-v3", "Charlies Angels (2000).nfo", {" ", " ", " "}, {" ", " ", " "}},
  };
  // Gives the first match, in an order the file system decides, so a file name listed above should
  // occur once per project. An empty path means not found; a missing project folder throws.
  const auto find = [&](const Case& c) {
    for (const auto& e : fs::recursive_directory_iterator(source / c.project))
      if (e.path().filename() == c.file) return e.path();
    return fs::path();
  };
  std::string expectedOff, expectedOn;
  int n = 0;
  for (const Case& c : cases) {
    // Two digits keep the text order of the folders equal to the order of the cases: "M02" sorts
    // before "M10", where "M2" would not. This holds for up to 100 cases.
    const std::string folder = "M" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    ++n;
    const fs::path file = find(c);
    ASSERT_FALSE(file.empty()) << c.project << ": " << c.file;
    fs::create_directories(Movies(folder));
    // Under this name the file is read with either setting, so only the extraction differs between
    // the two runs.
    fs::copy_file(file, Movies(folder + "/MOVIE.XML"));
    // Builds both expected texts in the form the query prints: columns parted by "|", one row per
    // line. The first pair names its type so that the second can be given in bare braces.
    for (auto [out, v] : {std::pair{&expectedOff, c.off}, {&expectedOn, c.on}})
      *out += folder + "|" + v.genre + "|" + v.rating + "|" + v.year + "\n";
  }
  // Sorted by folder, since the expected texts were built in that order and must match as whole
  // strings.
  const std::string query = "SELECT Folder, Genre, Rating, Year FROM MovieData ORDER BY Folder;";
  ConvertWith(false);
  EXPECT_EQ(Query(query), expectedOff);
  // Saved now, because the next conversion overwrites the counters.
  const int emptyOff = run_.ScanCounters.EmptyXmlCount;
  ConvertWith(true);
  EXPECT_EQ(Query(query), expectedOn);
  // What counts as too little in a file does not change.
  EXPECT_EQ(run_.ScanCounters.EmptyXmlCount, emptyOff);

  // The same files under their own names, as a media manager leaves them: with the
  // setting each .nfo gives what it gave as MOVIE.XML; without it only the XML file is read,
  // and the run counts the folders it would read.
  std::string nfoOn, nfoOff;
  int nfoFolders = 0;
  // Counted from 0 again, so each case returns to the folder it had before.
  n = 0;
  for (const Case& c : cases) {
    const std::string folder = "M" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    ++n;
    // Has to go first: a folder with an XML file keeps to that one, and its .nfo would not be
    // read.
    fs::remove(Movies(folder + "/MOVIE.XML"));
    fs::copy_file(find(c), Movies(folder + "/" + c.file));
    // One of the 31 cases is an XML file, in folder M25; the other 30 are .nfo files.
    const bool nfo = std::string_view(c.file).ends_with(".nfo");
    nfoFolders += nfo;
    nfoOn += folder + "|" + c.on.genre + "|" + c.on.rating + "|" + c.on.year + "\n";
    // Without the setting a folder holding just an .nfo gives no row at all, not a row of blanks,
    // so the expected text is the single line for M25.
    if (!nfo) nfoOff += folder + "|" + c.off.genre + "|" + c.off.rating + "|" + c.off.year + "\n";
  }
  ConvertWith(true);
  EXPECT_EQ(Query(query), nfoOn);
  // Zero although most folders hold only an .nfo: the count is of folders passed over, and with
  // the setting on none are.
  EXPECT_EQ(run_.NfoOnlyFolders, 0);
  ConvertWith(false);
  EXPECT_EQ(Query(query), nfoOff);
  // Here the same folders are passed over, so the count must be 30.
  EXPECT_EQ(run_.NfoOnlyFolders, nfoFolders);
}

}  // namespace
