/*
 * Builds small movie trees on disk, runs the conversion over them and compares what comes out: the
 * lines of STMT.TXT, the rows in the SQLite table and the lines of the protocol. A test writes its
 * files and adjusts input_ first, then calls Convert for scan and load, or BuildStatementList for
 * the scan without the load. Afterwards it reads counters and statements from run_; the queries
 * sort by rowid to get the rows in scan order.
 */
#include "conversion_fixture.h"

#include "base/text_file.h"
#include "platform/codepage.h"

using namespace conv_test;

namespace {

// The cast matters: tolower is undefined for negative values other than EOF, which bytes above 7F
// are where char is signed.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Sets the time of the entry itself, with -h on a link rather than its target. ASSERT_EQ leaves
// just this helper on failure, so the calling test would run on.
void Touch(const fs::path& p, const std::string& unixSeconds) {
  ASSERT_EQ(std::system(("touch -h -d @" + unixSeconds + " " + Quote(p.string())).c_str()), 0);
}

class StatementFileTest : public ConversionTest {};

TEST_F(StatementFileTest, WritesOneLinePerMovieAndTheSameRowsReachTheDatabase) {
  // Ratings are converted on the way: 8.5 is expected as 4, 97 as 5 and 1 as 1. Several genres are
  // joined by a slash.
  WriteBytes(Movies("Alpha/movie.xml"),
             MovieXml("<genre>Action</genre><genre>Drama</genre>", "8.5", "2001"));
  WriteBytes(Movies("Beta/film.XML"), MovieXml("<genre>Children's</genre>", "", "1999"));
  WriteBytes(Movies("Serie/Staffel 1/m.xml"), MovieXml("", "97", ""));
  WriteBytes(Movies("Tiny/movie.xml"), "<year>1950</year>");
  WriteBytes(Movies("top.xml"), MovieXml("<genre>Top</genre>", "1", "2000"));
  for (const char* f : {"Alpha/movie.xml", "Beta/film.XML", "Serie/Staffel 1/m.xml",
                        "Tiny/movie.xml", "top.xml"})
    Touch(Movies(f), "1577836800");

  LoadResult r = Convert();
  // Three lines come before the rows (drop, begin, create), then five inserts and the commit: 3 +
  // 5 + 1 = 9.
  EXPECT_EQ(r.LineNumber, 9);  // the commit ran last
  EXPECT_EQ(r.ErrorText, "");

  std::string h = [](const char* folder) { return Lower(Md5Hex(folder)); }("Alpha");
  // A field without a value is stored as one blank, not as an empty string; so is the folder of
  // top.xml, whose hash is taken over that blank. Nested folders are hashed and stored with a
  // forward slash.
  std::vector<std::string> expected = {
      "DROP TABLE IF EXISTS MovieData;",
      "BEGIN TRANSACTION RESTOREPOINT;",
      "CREATE TABLE IF NOT EXISTS MovieData (HashCode TEXT,Genre TEXT,Year TEXT,Rating "
      "TEXT,Folder TEXT,Timestamp TEXT);",
      "INSERT into MovieData Values ('" + h + "','Action/Drama','2001','4','Alpha','1577836800');",
      "INSERT into MovieData Values ('" + Lower(Md5Hex("Beta")) +
          "','Children''s','1999',' ','Beta','1577836800');",
      "INSERT into MovieData Values ('" + Lower(Md5Hex("Serie/Staffel 1")) +
          "',' ',' ','5','Serie/Staffel 1','1577836800');",
      "INSERT into MovieData Values ('" + Lower(Md5Hex("Tiny")) +
          "',' ','1950',' ','Tiny','1577836800');",
      "INSERT into MovieData Values ('" + Lower(Md5Hex(" ")) +
          "','Top','2000','1',' ','1577836800');",
      "COMMIT TRANSACTION;"};
  EXPECT_EQ(StatementLines(), expected);
  // The list in memory has one entry per movie; the four framing lines are in the file alone.
  EXPECT_EQ(run_.StatementList.size(), 5u);

  EXPECT_EQ(Query("SELECT * FROM MovieData ORDER BY rowid;"),
            h +
                "|Action/Drama|2001|4|Alpha|1577836800\n" + Lower(Md5Hex("Beta")) +
                "|Children's|1999| |Beta|1577836800\n" + Lower(Md5Hex("Serie/Staffel 1")) +
                "| | |5|Serie/Staffel 1|1577836800\n" + Lower(Md5Hex("Tiny")) +
                "| |1950| |Tiny|1577836800\n" + Lower(Md5Hex(" ")) + "|Top|2000|1| |1577836800\n");
  // STMT.TXT itself is valid SQL that builds the same table.
  fs::path other = root_ / "from-stmt.db";
  Shell("sqlite3 " + Quote(other.string()) + " < " + Quote((root_ / "prog/STMT.TXT").string()));
  EXPECT_EQ(Shell("sqlite3 " + Quote(other.string()) + " 'SELECT * FROM MovieData ORDER BY rowid;'"),
            Query("SELECT * FROM MovieData ORDER BY rowid;"));

  std::vector<std::string> protocol = ProtocolLines();
  // The start folder holds top.xml, so only Serie is a folder without XML.
  std::vector<std::string> lines = {"Dir ohne XML: " + Start() + "Serie\\",
                                    "\"Leere XML\":  " + Start() + "Tiny\\movie.xml"};
  EXPECT_EQ(protocol, lines);
  EXPECT_EQ(run_.ScanCounters.EmptyXmlCount, 1);
  EXPECT_EQ(run_.ScanCounters.XmlFileCount, 5);
  // The empty file was reported as it was counted.
  int emptyReports = 0;
  // The pre-increment ties each report to its own count: the first must carry 1, a second would
  // have to carry 2.
  for (const Report& r : reports_) {
    if (r.step != Progress::EmptyXmlFound) continue;
    EXPECT_EQ(r.counters.EmptyXmlCount, ++emptyReports);
  }
  EXPECT_EQ(emptyReports, 1);
}

// An empty tree is what an unmounted share's mount point shows: the table it would
// leave empty stays as it was.
TEST_F(StatementFileTest, AnEmptyTreeLeavesTheTable) {
  WriteBytes(Movies("Old/movie.xml"), MovieXml("<genre>Old</genre>", "5", "1"));
  Convert();
  fs::remove_all(Movies("Old"));
  EXPECT_TRUE(BuildStatementList(NewRun()));
  EXPECT_EQ(run_.Stop.Kind, RunStop::NoXmlFile);
  EXPECT_EQ(Query("SELECT count(*) FROM MovieData;"), "1\n");
  std::vector<std::string> protocol = ProtocolLines();
  EXPECT_EQ(protocol.back(), "Dir ohne XML: " + Start());
}

TEST_F(StatementFileTest, FolderNamesAndTextsReachTheDatabaseWhole) {
  // The first name has a Windows-1252 form, the second has none, so FolderAsUtf8 can change only
  // the first one in STMT.TXT.
  const std::string mueller = "M\xC3\xBCller", japan = "\xE6\x97\xA5\xE6\x9C\xAC";
  WriteBytes(Movies(mueller + "/movie.xml"),
             MovieXml("<genre>Kom\xC3\xB6" "die</genre><genre>\xE2\x82\xAC</genre>", "7", "2002"));
  // A lone F6 is ö in Windows-1252 and no valid UTF-8. The literal is split because d would
  // otherwise count as a hex digit of the escape.
  WriteBytes(Movies(japan + "/movie.xml"), MovieXml("<genre>Kom\xF6" "die</genre>", "7", "2003"));
  WriteBytes(Movies("Evil/movie.xml"),
             MovieXml("<genre>'); DROP TABLE MovieData; --</genre>", "7", "2004'"));

  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "FolderAsUtf8 on" : "FolderAsUtf8 off");
    // STMT.TXT starts with a DROP, so the second pass replaces the rows of the first instead of
    // adding to them.
    input_.FolderAsUtf8 = utf8;
    ASSERT_EQ(Convert().ErrorText, "");
    std::vector<std::string> lines = StatementLines();
    ASSERT_EQ(lines.size(), 7u);
    // Sorted by program form: the UTF-8 bytes of the Japanese name sort as "æ—¥...".
    // STMT.TXT: the folder in the program's form, or that form as UTF-8 bytes.
    const std::string hashM = Lower(Md5Hex(mueller)), hashJ = Lower(Md5Hex(japan));
    // The hash is taken over the UTF-8 name under both settings; just the folder text changes. The
    // prefix stops before the timestamp, which this test does not set.
    const std::string prefix = "INSERT into MovieData Values ('" + hashM +
                               "','Kom\xC3\xB6" "die/\xE2\x82\xAC','2002','4','" +
                               (utf8 ? mueller : std::string("M\xFC" "ller")) + "','";
    EXPECT_EQ(lines[5].substr(0, prefix.size()), prefix);
    EXPECT_NE(lines[3].find(hashJ), std::string::npos);
    // A name without a Windows-1252 form is UTF-8 already: never encoded twice.
    EXPECT_NE(lines[3].find("'" + japan + "'"), std::string::npos);
    EXPECT_NE(lines[4].find("'''); DROP TABLE MovieData; --'"), std::string::npos);
    // The database: real names and texts, whatever the setting.
    EXPECT_EQ(Query("SELECT Genre, Year, Folder FROM MovieData ORDER BY rowid;"),
              "Kom\xC3\xB6" "die|2003|" + japan + "\n"
              "'); DROP TABLE MovieData; --|2004'|Evil\n"
              "Kom\xC3\xB6" "die/\xE2\x82\xAC|2002|" + mueller + "\n");
  }
}

TEST_F(StatementFileTest, BadFilesYieldRowsOrNothingButNeverBreakTheLoad) {
  std::string binary;
  // 7919 is odd, so the 4096 bytes run through all 256 values 16 times, NUL and angle brackets
  // included.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) % 256);
  WriteBytes(Movies("A-empty/movie.xml"), "");
  WriteBytes(Movies("B-binary/movie.xml"), binary);
  // The length is given because a plain literal would end at the NUL: 7 + 3 + 8 = 18 characters.
  WriteBytes(Movies("C-nul/movie.xml"), MovieXml(std::string("<genre>A\0B</genre>", 18), "7", "1"));
  // These bytes form no valid UTF-8, so each is taken as a Windows-1252 character and re-encoded:
  // FF becomes C3 BF, for example.
  WriteBytes(Movies("D-invalid/movie.xml"), MovieXml("<genre>\xFF\xFE\xC3</genre>", "7", "1"));
  WriteBytes(Movies("E-unclosed/movie.xml"),
             "<movie><genres><genre>Action<rating>8<year>1990" + std::string(200, ' '));
  WriteBytes(Movies("F-huge/movie.xml"), "<genres><genre>Big</genre></genres><year>" +
                                             std::string(50u << 20, 'y') + "</year>");
  fs::create_directories(Movies("G-dangling"));
  fs::create_symlink(Movies("G-dangling/gone"), Movies("G-dangling/movie.xml"));

  LoadResult r = Convert();
  EXPECT_EQ(r.ErrorText, "");
  // The dangling link yields no row and is not counted as read, but named.
  EXPECT_EQ(run_.ScanCounters.XmlFileCount, 6);
  EXPECT_EQ(run_.StatementList.size(), 6u);
  EXPECT_EQ(StatementLines().size(), 10u);
  // Hex 20 is the blank of a field without a value. A length of 1 has two sources: C and D really
  // hold the year 1, the other rows hold the blank.
  EXPECT_EQ(Query("SELECT Folder, hex(Genre), length(Year) FROM MovieData ORDER BY rowid;"),
            "A-empty|20|1\n"
            "B-binary|20|1\n"
            "C-nul|4142|1\n"  // control characters are dropped
            "D-invalid|C3BFC3BEC383|1\n"
            "E-unclosed|20|1\n"
            "F-huge|426967|1\n");  // read as its first 4 MiB: the year never closes
  EXPECT_EQ(ProtocolLines().back(), "XML nicht lesbar: " + Start() +
                                        "G-dangling\\movie.xml - No such file or directory");
}

TEST_F(StatementFileTest, AnUnreadableFileYieldsNoRowButAProtocolLine) {
  WriteBytes(Movies("Locked/movie.xml"), MovieXml("<genre>X</genre>", "5", "1"));
  WriteBytes(Movies("Open/movie.xml"), MovieXml("<genre>Y</genre>", "5", "1"));
  fs::permissions(Movies("Locked/movie.xml"), fs::perms::none);
  // A user such as root can read the file despite its mode, so the case cannot be produced.
  if (std::ifstream(Movies("Locked/movie.xml")).is_open())
    GTEST_SKIP() << "permissions do not hold for this user";
  EXPECT_EQ(Convert().ErrorText, "");
  EXPECT_EQ(run_.ScanCounters.XmlFileCount, 1);
  EXPECT_EQ(Query("SELECT Folder FROM MovieData;"), "Open\n");
  EXPECT_EQ(ProtocolLines().back(),
            "XML nicht lesbar: " + Start() + "Locked\\movie.xml - Permission denied");
}

TEST_F(StatementFileTest, AStatementFileThatCannotBeCreatedStopsBeforeTheLoad) {
  WriteBytes(Movies("Alpha/movie.xml"), MovieXml("", "", ""));
  input_.StatementFolder += "missing\\";
  EXPECT_TRUE(BuildStatementList(NewRun()));
  // The movie was counted, so the stop came from the statement file and not from an empty tree.
  EXPECT_EQ(run_.ScanCounters.XmlFileCount, 1);
  EXPECT_TRUE(run_.StatementList.empty());
}

}  // namespace
