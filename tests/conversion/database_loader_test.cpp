#include "conversion_fixture.h"
#include "platform/memory/fault_files.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

using namespace conv_test;

namespace {

class DatabaseLoader : public ConversionTest {
 protected:
  // A second sqlite3 process on the database, fed through a pipe; it keeps what it
  // was told until the pipe closes.
  FILE* Hold(const std::string& sql) {
    FILE* p = popen(("sqlite3 " + Quote(Db().string()) + " >/dev/null 2>&1").c_str(), "w");
    if (p == nullptr) return nullptr;
    // It waits for a lock as the loader does: the check below may hold one a moment.
    fputs(".timeout 5000\n", p);
    fputs(sql.c_str(), p);
    fflush(p);
    // Wait until the other process holds its lock: an exclusive one is refused.
    for (int i = 0; i < 250; ++i) {
      std::string out = Shell("sqlite3 " + Quote(Db().string()) +
                              " 'BEGIN EXCLUSIVE; ROLLBACK;' 2>&1");
      if (!out.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return p;
  }
  // A catalogue of one movie, a second one on disk, and a player reading the catalogue
  // in a transaction: the commit must wait for it. Null when it could not be set up.
  sqlite3* ReaderOfAnOldCatalogue() {
    WriteBytes(Movies("Alpha/movie.xml"), MovieXml("<genre>Alt</genre>", "5", "1990"));
    if (Convert().ErrorText != "") return nullptr;
    WriteBytes(Movies("Beta/movie.xml"), MovieXml("<genre>Neu</genre>", "5", "1991"));
    sqlite3* reader = nullptr;
    if (sqlite3_open(Db().string().c_str(), &reader) != SQLITE_OK ||
        sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM MovieData;", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close(reader);
      return nullptr;
    }
    return reader;
  }
};

// The database was there when the scan ended but is gone when the load opens it, as when
// a share is unmounted in between and leaves its bare mount point: the load fails and
// makes none. A first run still makes its database.
TEST_F(DatabaseLoader, ADatabaseGoneSinceTheScanIsNotMadeAnew) {
  WriteBytes(Movies("Alpha/movie.xml"), MovieXml("<genre>Alt</genre>", "5", "1990"));
  ASSERT_EQ(Convert().ErrorText, "");
  ASSERT_FALSE(BuildStatementList(NewRun()));
  EXPECT_TRUE(run_.DatabaseFound);
  fs::remove(Db());
  EXPECT_EQ(LoadDatabase(run_).ErrorText, "SQLite Error 14 - unable to open database file");
  EXPECT_FALSE(fs::exists(Db()));

  ASSERT_FALSE(BuildStatementList(NewRun()));
  EXPECT_FALSE(run_.DatabaseFound);
  EXPECT_EQ(LoadDatabase(run_).ErrorText, "");
  EXPECT_TRUE(fs::exists(Db()));
}

TEST_F(DatabaseLoader, AFailedLoadKeepsThePreviousCatalogue) {
  WriteBytes(Movies("Alpha/movie.xml"), MovieXml("<genre>Alt</genre>", "5", "1990"));
  ASSERT_EQ(Convert().ErrorText, "");
  WriteBytes(Movies("Beta/movie.xml"), MovieXml("<genre>Neu</genre>", "5", "1991"));
  const std::string before = Query("SELECT * FROM MovieData;");

  // Another program writing: the drop (line 1) is refused.
  FILE* writer = Hold("BEGIN IMMEDIATE; CREATE TABLE Other(x);\n");
  ASSERT_NE(writer, nullptr);
  LoadResult r = Convert();
  EXPECT_EQ(r.LineNumber, 1);
  EXPECT_EQ(r.ErrorText, "SQLite Error 5 - database is locked");
  EXPECT_EQ(r.CurrentStatement, "DROP TABLE IF EXISTS MovieData;");
  pclose(writer);
  EXPECT_EQ(Query("SELECT * FROM MovieData;"), before);

  // Another program reading: everything runs, the commit (line n + 4 = 6) is refused.
  FILE* reader = Hold("BEGIN; SELECT count(*) FROM MovieData;\n");
  ASSERT_NE(reader, nullptr);
  const auto start = std::chrono::steady_clock::now();
  r = Convert();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
  EXPECT_EQ(r.LineNumber, 6);
  EXPECT_EQ(r.ErrorText, "SQLite Error 5 - database is locked");
  EXPECT_EQ(r.CurrentStatement, "COMMIT TRANSACTION;");
  pclose(reader);
  EXPECT_EQ(Query("SELECT * FROM MovieData;"), before);

  std::vector<std::string> protocol = ProtocolLines();
  std::vector<std::string> zlnr;
  for (const std::string& line : protocol)
    if (line.rfind("ZlNr=", 0) == 0) zlnr.push_back(line);
  std::vector<std::string> expected = {"ZlNr=1 Fehler: SQLite Error 5 - database is locked",
                                       "ZlNr=6 Fehler: SQLite Error 5 - database is locked"};
  EXPECT_EQ(zlnr, expected);

  r = Convert();
  EXPECT_EQ(r.ErrorText, "");
  EXPECT_EQ(Query("SELECT Genre FROM MovieData;"), "Alt\nNeu\n");
}

// A player that reads the catalogue while the commit comes: the load waits a few
// seconds for it, then gives up as before.
TEST_F(DatabaseLoader, TheCommitWaitsForAReaderToFinish) {
  sqlite3* reader = ReaderOfAnOldCatalogue();
  ASSERT_NE(reader, nullptr);
  std::thread finish([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
  });
  const auto start = std::chrono::steady_clock::now();
  LoadResult r = Convert();
  const auto waited = std::chrono::steady_clock::now() - start;
  finish.join();
  sqlite3_close(reader);
  EXPECT_EQ(r.ErrorText, "");
  EXPECT_GE(waited, std::chrono::milliseconds(700));
  EXPECT_EQ(Query("SELECT Genre FROM MovieData;"), "Alt\nNeu\n");
}

// The database stops answering under the load (here: a reader holding it past the
// deadline): the run ends at the deadline, and the load given up on never commits,
// also once the database is free again within the wait a load would allow it.
TEST_F(DatabaseLoader, TheDeadlineEndsALoadThatGetsNoAnswerAndNothingIsCommitted) {
  sqlite3* reader = ReaderOfAnOldCatalogue();
  ASSERT_NE(reader, nullptr);
  input_.ShareTimeout = 1;
  EXPECT_FALSE(BuildStatementList(NewRun()));
  const LoadResult& r = LoadDatabase(run_);
  EXPECT_EQ(run_.Stop.Kind, RunStop::TimedOut);
  EXPECT_EQ(r.ErrorText, run_.Stop.Reason);
  EXPECT_NE(r.ErrorText, "");
  // Free again well within the three seconds a busy database is waited for.
  sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  // The load given up on ends by itself: then the database takes a writer again.
  std::string locked = "locked";
  for (int i = 0; i < 250 && !locked.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    locked = Shell("sqlite3 " + Quote(Db().string()) + " 'BEGIN EXCLUSIVE; ROLLBACK;' 2>&1");
  }
  EXPECT_EQ(locked, "");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Query("SELECT Genre FROM MovieData;"), "Alt\n");
}

// A share that stops answering once the commit was handed over: the stop cannot claim
// the old table, for the new one may be (and here is) in place.
TEST_F(DatabaseLoader, AStopAfterTheCommitWasHandedOverSaysSo) {
  WriteBytes(Movies("Alpha/movie.xml"), MovieXml("<genre>Neu</genre>", "", ""));
  input_.ShareTimeout = 1;
  EXPECT_FALSE(BuildStatementList(NewRun()));
  {
    // The database's own status, asked right after the commit, gets no answer.
    plat::fault::Scope frozen({{plat::FileCall::Stat, input_.DatabaseName, plat::FailKind::None, 0, 0, true}});
    LoadDatabase(run_);
    EXPECT_EQ(run_.Stop.Kind, RunStop::TimedOut);
    EXPECT_TRUE(run_.Stop.CommitHanded);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Query("SELECT Genre FROM MovieData;"), "Neu\n");
  // A stop before the load (the scan's last look at the database) says the old table stays.
  plat::fault::Scope frozen({{plat::FileCall::Stat, input_.DatabaseName, plat::FailKind::None, 0, 0, true}});
  EXPECT_TRUE(BuildStatementList(NewRun()));
  EXPECT_EQ(run_.Stop.Kind, RunStop::TimedOut);
  EXPECT_FALSE(run_.Stop.CommitHanded);
}

TEST_F(DatabaseLoader, StatementFailuresNameTheirLine) {
  WriteBytes(Movies("Alpha/movie.xml"), MovieXml("", "", ""));
  struct Case {
    const char* table;
    int32_t line;
    const char* error;
    const char* statement;
  } cases[] = {
      {"Movie Data", 1, "SQLite Error 1 - near \"Data\": syntax error",
       "DROP TABLE IF EXISTS Movie Data;"},
      {"sqlite_master", 1, "SQLite Error 1 - table sqlite_master may not be dropped",
       "DROP TABLE IF EXISTS sqlite_master;"},
      {"sqlite_x", 3, "SQLite Error 1 - object name reserved for internal use: sqlite_x",
       "CREATE TABLE IF NOT EXISTS sqlite_x (HashCode TEXT, Genre TEXT, Year TEXT, Rating TEXT, "
       "Folder TEXT, Timestamp TEXT);"},
  };
  for (const Case& c : cases) {
    input_.Table = c.table;
    LoadResult r = Convert();
    EXPECT_EQ(r.LineNumber, c.line) << c.table;
    EXPECT_EQ(r.ErrorText, c.error) << c.table;
    EXPECT_EQ(r.CurrentStatement, c.statement) << c.table;
  }
  // A view under the table's name survives the refused drop.
  input_.Table = "MovieData";
  Shell("sqlite3 " + Quote(Db().string()) + " 'CREATE VIEW MovieData AS SELECT 1;'");
  LoadResult r = Convert();
  EXPECT_EQ(r.LineNumber, 1);
  EXPECT_EQ(Query("SELECT type FROM sqlite_master WHERE name = 'MovieData';"), "view\n");
}

// A table name that brings statements of its own runs none of them: the player's other
// tables and the previous catalogue stay.
TEST_F(DatabaseLoader, ALineWithASecondStatementRunsNothing) {
  WriteBytes(Movies("Alpha/movie.xml"), MovieXml("<genre>Alt</genre>", "5", "1990"));
  ASSERT_EQ(Convert().ErrorText, "");
  Shell("sqlite3 " + Quote(Db().string()) + " 'CREATE TABLE Y(x); INSERT INTO Y VALUES (7);'");
  const char* tables[] = {"X; COMMIT; DROP TABLE Y; BEGIN; SELECT 1",
                          "MovieData; DROP TABLE Y",
                          "MovieData;DROP TABLE Y;--"};
  for (const char* table : tables) {
    input_.Table = table;
    LoadResult r = Convert();
    EXPECT_EQ(r.LineNumber, 1) << table;
    EXPECT_EQ(r.ErrorText, "SQLite Error 1 - mehr als eine Anweisung in der Zeile") << table;
    EXPECT_EQ(Query("SELECT x FROM Y;"), "7\n") << table;
    EXPECT_EQ(Query("SELECT Genre FROM MovieData;"), "Alt\n") << table;
  }
  input_.Table = "MovieData";
  EXPECT_EQ(Convert().ErrorText, "");
}

TEST_F(DatabaseLoader, ADatabaseThatCannotBeOpenedIsLineZero) {
  fs::create_directories(Movies("movies.db"));  // Zieldb names a folder
  LoadResult r = Load(Start(), "movies.db");
  EXPECT_EQ(r.LineNumber, 0);
  EXPECT_EQ(r.ErrorText, "SQLite Error 14 - unable to open database file");
  r = Load(Start() + "Nirgends\\", "movies.db");
  EXPECT_EQ(r.LineNumber, 0);
  EXPECT_EQ(r.ErrorText, "SQLite Error 14 - unable to open database file");
  r = Load("Q:\\Filme\\", "movies.db");  // a drive nobody mapped
  EXPECT_EQ(r.LineNumber, 0);
  EXPECT_EQ(r.ErrorText, "SQLite Error 14 - unable to open database file");
  EXPECT_EQ(r.CurrentStatement, "");
  std::vector<std::string> protocol = ProtocolLines();
  ASSERT_EQ(protocol.size(), 3u);
  EXPECT_EQ(protocol[0], "ZlNr=0 Fehler: SQLite Error 14 - unable to open database file");
}

TEST_F(DatabaseLoader, AMissingDatabaseIsCreatedWithAnEmptyTable) {
  LoadResult r = Load(Start(), "neu.db");
  EXPECT_EQ(r.ErrorText, "");
  EXPECT_EQ(r.LineNumber, 4);
  EXPECT_EQ(Shell("sqlite3 " + Quote(Movies("neu.db").string()) +
                  " 'SELECT count(*) FROM MovieData;'"),
            "0\n");
  EXPECT_TRUE(ProtocolLines().empty());
}

// Files that nobody on this team wrote, with genre, rating and year read off by hand.
TEST_F(DatabaseLoader, RealMovieFiles) {
  const fs::path source = fs::path(VORLA_SOURCE_DIR "/../shared/fixtures/real-nfo");
  if (!fs::exists(source)) GTEST_SKIP() << "no real movie files here";
  // Each file by its project and name; where it lies inside the project does not matter.
  struct Case {
    const char* project;
    const char* file;
    const char* genre;
    const char* rating;
    const char* year;
  } cases[] = {
      {"tinyMediaManager", "mp-legacy.nfo",
       "Animation/Science Fiction/Action/Adventure/Thriller", "3", "2009"},
      // The file says "&amp;"; the database gets the character.
      {"tinyMediaManager", "nextpvr.xml", "Soap / Melodrama / Folkloric/Sci-Fi & Fantasy",
       " ", " "},
      {"dvdprofiler2xbmc", "Die Hard - 1988.nfo", " ", "4", "1988"},
      {"yamj-v3", "Avatar (2009).nfo", " ", "5", " "},
      {"tinyMediaManager", "kodi14.2.nfo", " ", "4", "2005"},
      {"MediaElch", "kodi_v18_movie_all.nfo", " ", " ", "2016"},
  };
  const auto find = [&](const Case& c) {
    for (const auto& e : fs::recursive_directory_iterator(source / c.project))
      if (e.path().filename() == c.file) return e.path();
    return fs::path();
  };
  std::string expected;
  int n = 0;
  for (const Case& c : cases) {
    std::string folder = "M" + std::to_string(n++);
    fs::create_directories(Movies(folder));
    const fs::path file = find(c);
    ASSERT_FALSE(file.empty()) << c.project << ": " << c.file;
    fs::copy_file(file, Movies(folder + "/MOVIE.XML"));
    expected += folder + "|" + c.genre + "|" + c.rating + "|" + c.year + "\n";
  }
  ASSERT_EQ(Convert().ErrorText, "");
  EXPECT_EQ(Query("SELECT Folder, Genre, Rating, Year FROM MovieData ORDER BY rowid;"), expected);
  EXPECT_EQ(run_.ScanCounters.EmptyXmlCount, 1);  // the 36-byte file
}

}  // namespace
