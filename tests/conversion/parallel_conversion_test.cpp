// Worker threads change nothing a run gives: the sequential run and the parallel one
// produce the same STMT.TXT, rows, protocol, counters and database on trees of every
// shape; and the walk survives odd trees and a tree changing under it.
#include <algorithm>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "conversion/kept_reads.h"
#include "conversion/worker_pool.h"
#include "platform/memory/fault_files.h"
#include "tests/conversion/conversion_fixture.h"

namespace {

using namespace conv_test;

struct Outcome {
  std::string statementFile;
  std::vector<std::array<std::string, 6>> rows;
  std::vector<std::string> protocol;
  int32_t folders, xmlFiles, emptyXml, emptyFolders;
  std::string table;
};

class ParallelConversion : public ConversionTest {
 protected:
  Outcome RunWith(int workers) {
    Outcome out;
    input_.Workers = workers;
    input_.Protocol = [&out](std::string_view line) { out.protocol.emplace_back(line); };
    LoadResult load = Convert();
    EXPECT_TRUE(load.ErrorText.empty()) << load.ErrorText;
    out.statementFile = ReadBytes(root_ / "prog" / "STMT.TXT");
    for (const MovieRow& r : run_.StatementList) out.rows.push_back(r.values);
    const ScanCountersRecord& c = run_.ScanCounters;
    out = Outcome{std::move(out.statementFile), std::move(out.rows), std::move(out.protocol),
                  c.FolderCount, c.XmlFileCount, c.EmptyXmlCount, c.EmptyFolderCount,
                  Query("SELECT rowid, * FROM MovieData ORDER BY rowid")};
    return out;
  }

  static void ExpectSame(const Outcome& a, const Outcome& b, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(a.statementFile, b.statementFile);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.protocol, b.protocol);
    EXPECT_EQ(a.folders, b.folders);
    EXPECT_EQ(a.xmlFiles, b.xmlFiles);
    EXPECT_EQ(a.emptyXml, b.emptyXml);
    EXPECT_EQ(a.emptyFolders, b.emptyFolders);
    EXPECT_EQ(a.table, b.table);
  }

  void ExpectSameAsSequential() {
    Outcome one = RunWith(1);
    ASSERT_FALSE(one.rows.empty());
    for (int workers : {2, 8}) ExpectSame(RunWith(workers), one, std::to_string(workers) + " workers");
  }

  // A tree of a few thousand folders with every shape the walk meets.
  void MakeMixedTree() {
    const std::string genres = "<genre>Drama</genre><genre>Sci-Fi &amp; Fantasy</genre>";
    for (int g = 0; g < 12; ++g) {
      std::string group = "Gruppe " + std::to_string(g);
      for (int m = 0; m < 150; ++m) {
        std::string movie = group + "/Film " + std::to_string(m) + " (19" +
                            std::to_string(50 + m % 50) + ")";
        switch (m % 10) {
          case 0: WriteBytes(Movies(movie + "/leer.xml"), "<movie/>"); break;
          case 1: WriteBytes(Movies(movie + "/VIEW.XML"), "x"); break;
          case 2: fs::create_directories(Movies(movie + "/Extras/Bilder")); break;
          case 3: WriteBytes(Movies(movie + "/.versteckt/m.xml"), MovieXml(genres, "7", "1999")); break;
          default: break;
        }
        WriteBytes(Movies(movie + "/movie.xml"),
                   MovieXml(genres, std::to_string(m % 11), std::to_string(1950 + m % 70)));
      }
      // A link back to an ancestor and one to a sibling group.
      fs::create_directory_symlink(Movies(group), Movies(group + "/Film 5 (1955)/zurück"));
      if (g > 0)
        fs::create_directory_symlink(Movies("Gruppe 0"), Movies(group + "/nachbar"));
    }
    // Case twins, names in UTF-8 without a Windows-1252 form, a long path, UTF-16.
    for (const char* twin : {"Twins/Film", "Twins/FILM", "Twins/film/x", "Twins/FILM/X",
                             "Twins/\xC4\x8C" "apek", "Twins/\xC4\x9C" "apek",
                             "Twins/\xE6\x9D\xB1\xE4\xBA\xAC"})
      WriteBytes(Movies(std::string(twin) + "/m.xml"), MovieXml(genres, "5", "2001"));
    std::string deep = "Lang";
    for (int i = 0; i < 20; ++i) deep += "/Ein recht langer Ordnername Nummer " + std::to_string(i);
    WriteBytes(Movies(deep + "/m.xml"), MovieXml(genres, "3", "1980"));
    WriteBytes(Movies("Utf16/m.xml"), std::string("\xFF\xFE<\0m\0>\0", 8) + std::string(200, 'a'));
    // A folder nobody may list and a file nobody may read: they count as empty / give no row.
    WriteBytes(Movies("Gesperrt/Innen/m.xml"), MovieXml(genres, "1", "1970"));
    WriteBytes(Movies("Unlesbar/m.xml"), MovieXml(genres, "1", "1970"));
    fs::permissions(Movies("Gesperrt"), fs::perms::none);
    fs::permissions(Movies("Unlesbar/m.xml"), fs::perms::none);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(Movies("Gesperrt"), fs::perms::owner_all, ec);
    ConversionTest::TearDown();
  }
};

TEST_F(ParallelConversion, SampleTreeGivesTheSameOutputs) {
  fs::copy(VORLA_SOURCE_DIR "/sample", Movies(), fs::copy_options::recursive);
  ExpectSameAsSequential();
}

// Also run as user nobody, where the locked folder and file really refuse access.
TEST_F(ParallelConversion, MixedTreeGivesTheSameOutputs) {
  MakeMixedTree();
  ExpectSameAsSequential();
}

// The workers read the files along with their folders' listings; what they give is
// what reading each file at its turn gives (as under a fault layer, which reads nothing
// along), also for the empty, hidden, unreadable, UTF-16 and VIEW.XML files.
TEST_F(ParallelConversion, FilesReadAlongGiveWhatFilesReadAtTheirTurnGive) {
  MakeMixedTree();
  const std::string xml = MovieXml("<genre>Dra\r\nma</genre>", "6", "1977");
  std::string utf16 = "\xFF\xFE";
  for (char c : xml) utf16 += std::string{c, '\0'};
  WriteBytes(Movies("Zeilen/m.xml"), "\xEF\xBB\xBF" + xml);
  WriteBytes(Movies("Utf16 echt/m.xml"), utf16);
  FolderScan scan = ScanFolderTree(NewRun(), true);
  const size_t along = static_cast<size_t>(std::count_if(
      scan.Files.begin(), scan.Files.end(),
      [](const ScannedFile& f) { return f.ReadAt != ScannedFile::kNotReadAlong; }));
  EXPECT_GE(along + 1, scan.Files.size());  // all but the unreadable one, if refused
  for (int workers : {1, 2}) {
    fs::remove(root_ / "prog" / "XMLSTAND.DAT");
    Outcome readAlong = RunWith(workers);
    fs::remove(root_ / "prog" / "XMLSTAND.DAT");
    plat::fault::Scope noFault({{plat::FileCall::Stat, "kein solcher Pfad", plat::FailKind::None}});
    ExpectSame(RunWith(workers), readAlong, std::to_string(workers) + " workers");
  }
}

TEST(WorkerCount, TheSettingOverridesWithinBounds) {
  struct Case {
    const char* setting;
    bool network;
    int expected;
  } cases[] = {
      {"1", false, 1},  {"8", true, 8},      {" 3 ", false, 3},  {"64", false, 64},
      {"100", false, 64}, {"100000", true, 64}, {"0", false, 4},  {"-1", true, 32},
      {"", false, 4},     {"", true, 32},       {"viele", false, 4}, {"4x", true, 32},
      {"99999999999999999999", false, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseWorkerCount(c.setting, c.network), c.expected) << '"' << c.setting << '"';
}

void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value) setenv(name, value, 1); else unsetenv(name);
#endif
}

TEST_F(ParallelConversion, BadThreadSettingsStillConvert) {
  WriteBytes(Movies("A/m.xml"), MovieXml("<genre>Drama</genre>", "5", "2001"));
  WriteBytes(Movies("B/m.xml"), MovieXml("<genre>Krimi</genre>", "6", "2002"));
  const char* old = std::getenv("VORLASQL_THREADS");
  std::string saved = old ? old : "";
  const int byDefault = ChooseWorkerCount("", plat::IsNetworkFolder(input_.StartPath),
                                          static_cast<int>(std::thread::hardware_concurrency()));
  const struct {
    const char* value;
    int workers;
  } cases[] = {{"0", byDefault}, {"-1", byDefault}, {"100000", 64}, {"viele", byDefault},
               {"1", 1}, {"3", 3}};
  for (const auto& c : cases) {
    SetEnvironment("VORLASQL_THREADS", c.value);
    Outcome out = RunWith(0);
    EXPECT_EQ(run_.Workers, c.workers) << c.value;  // what the run used
    EXPECT_EQ(out.rows.size(), 2u) << c.value;
  }
  SetEnvironment("VORLASQL_THREADS", old ? saved.c_str() : nullptr);
}

// Folders vanish and appear while the walk is under way: the run ends normally with
// every movie that was still there when it was read.
TEST_F(ParallelConversion, FoldersRemovedWhileWalked) {
  for (int i = 0; i < 200; ++i)
    WriteBytes(Movies("Teil " + std::to_string(i % 4) + "/Film " + std::to_string(i) + "/m.xml"),
               MovieXml("<genre>Drama</genre>", "5", "2001"));
  for (int workers : {1, 8}) {
    input_.Workers = workers;
    bool removed = false;
    input_.Observer = [&](Progress step, const ScanCountersRecord&) {
      if (step != Progress::FolderFound || removed) return;
      removed = true;
      fs::remove_all(Movies("Teil 3"));
      fs::rename(Movies("Teil 2"), Movies("Teil 2 neu"));
    };
    EXPECT_FALSE(BuildStatementList(NewRun()));
    // Teil 0 and Teil 1 whole; Teil 2 and 3 were gone before their turn.
    EXPECT_EQ(run_.StatementList.size(), 100u) << workers << " workers";
    for (const MovieRow& row : run_.StatementList)
      EXPECT_TRUE(row.values[4].rfind("Teil 0/", 0) == 0 || row.values[4].rfind("Teil 1/", 0) == 0)
          << row.values[4];
    fs::rename(Movies("Teil 2 neu"), Movies("Teil 2"));
  }
}

TEST_F(ParallelConversion, WideAndDeepTrees) {
  // Many thousand siblings: enough to keep every worker's window full many times over.
  for (int i = 0; i < 20000; ++i) fs::create_directory(Movies("Breit" + std::to_string(i)));
  WriteBytes(Movies("Breit19999/m.xml"), MovieXml("<genre>Drama</genre>", "5", "2001"));
  std::string deep = "T";
  for (int i = 0; i < 200; ++i) deep += "/" + std::to_string(i % 10);
  WriteBytes(Movies(deep + "/m.xml"), MovieXml("<genre>Krimi</genre>", "6", "2002"));
  input_.Workers = 8;
  EXPECT_FALSE(BuildStatementList(NewRun()));
  EXPECT_EQ(run_.ScanCounters.FolderCount, 20000 + 201);
  EXPECT_EQ(run_.StatementList.size(), 2u);
}

}  // namespace

namespace {

// Results come out in the order given, whichever worker finishes first; a job's failure
// comes out at its own turn, after every result before it.
TEST(OrderedJobs, ResultsInOrderAndAFailureAtItsTurn) {
  WorkerPool pool(8);
  OrderedJobs<int> jobs(pool, JobWindow(pool.Threads()));
  const size_t count = 1000, failing = 700;
  std::vector<int> taken;
  try {
    for (size_t i = 0; i < count; ++i) {
      jobs.Fill(count, [&](size_t k) {
        return [k, failing] {
          if (k % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
          if (k == failing) throw IoError("m.xml", "read error");
          return static_cast<int>(k);
        };
      });
      taken.push_back(jobs.Take(kWaitTick, [] {}));
    }
    ADD_FAILURE() << "the failing job went unnoticed";
  } catch (const IoError&) {
  }
  ASSERT_EQ(taken.size(), failing);
  for (size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i], static_cast<int>(i));
}

// Items handed out in batches come back one by one in item order, items becoming known
// while earlier ones are taken (as the walk finds folders); a throw or an ending result
// comes out at its own turn, on the first and last item of a batch as inside one, and
// what ran behind it stays within the window.
// An item that ends its batch ends it there: the items behind it in the same batch are not
// run for nothing (on a share that failed, each would wait for it).
TEST(BatchedJobs, NothingBehindAFailureInItsBatchRuns) {
  WorkerPool pool(1);
  const size_t window = 256, count = 1000, failing = 10;
  // One worker, every item known at once: batches of window / 4 items, in order.
  BatchedJobs<int> jobs(pool, window);
  auto ran = std::make_shared<std::vector<std::atomic<bool>>>(count);
  jobs.Fill(count, [&](size_t k) {
    return [k, ran] {
      (*ran)[k] = true;
      return k == failing ? -1 : static_cast<int>(k);
    };
  }, [](int r) { return r < 0; });
  for (size_t i = 0; i <= failing; ++i) jobs.Take(kWaitTick, [] {});
  for (size_t k = failing + 1; k < window / 4; ++k) EXPECT_FALSE((*ran)[k]) << k;
}

TEST(BatchedJobs, ItemsInOrderAndAFailureAtItsTurnAcrossBatches) {
  struct Case {
    int threads;
    size_t failing;
    bool throws;
  };
  const size_t count = 3000;
  for (const Case& c : {Case{1, 0, true}, Case{1, 511, false}, Case{2, 512, true},
                        Case{4, 1000, false}, Case{8, 2047, true}, Case{3, count, false}}) {
    SCOPED_TRACE(::testing::Message() << c.threads << " workers, failing at " << c.failing);
    WorkerPool pool(c.threads);
    BatchedJobs<int> jobs(pool, BatchWindow(pool.Threads()));
    auto ranAfter = std::make_shared<std::atomic<int>>(0);
    std::vector<int> taken;
    bool failed = false;
    try {
      for (size_t i = 0; i < count; ++i) {
        // Item i makes items up to 2i+2 known, as a listing adds subfolders.
        jobs.Fill(
            std::min(count, 2 * i + 2),
            [&](size_t k) {
              return [k, c, ranAfter] {
                if (k % 97 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
                if (k > c.failing) ++*ranAfter;
                if (k == c.failing && c.throws) throw IoError("m.xml", "read error");
                return k == c.failing ? -1 : static_cast<int>(k);
              };
            },
            [](int r) { return r < 0; });
        const int r = jobs.Take(kWaitTick, [] {});
        if (r < 0) break;
        taken.push_back(r);
      }
    } catch (const IoError&) {
      failed = true;
    }
    EXPECT_EQ(failed, c.throws && c.failing < count);
    ASSERT_EQ(taken.size(), std::min(c.failing, count));
    for (size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i], static_cast<int>(i));
    // Batches behind the failing one may have run, never more than the window.
    EXPECT_LE(static_cast<size_t>(ranAfter->load()), BatchWindow(c.threads));
  }
}

}  // namespace

namespace {

// A rebuild that takes unchanged files from the kept file gives exactly what a full read
// gives, whatever changed between the runs; and it does take them.
class KeptReads : public ParallelConversion {
 protected:
  fs::path KeptFile() const { return root_ / "prog" / "XMLSTAND.DAT"; }

  // Every file and folder last written long enough ago for the kept file to trust it;
  // returns the movie.xml files outside hidden folders, one per folder, in path order.
  // before: what else is to be done before the wait.
  std::vector<fs::path> AgeMovieFiles(const std::function<void()>& before = {}) {
    std::vector<fs::path> files, folders, movies;
    auto options = fs::directory_options::skip_permission_denied;
    for (const auto& e : fs::recursive_directory_iterator(Movies(), options)) {
      if (e.is_symlink()) continue;
      if (e.is_regular_file()) files.push_back(e.path());
      if (e.is_directory()) folders.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (size_t i = 0; i < files.size(); ++i) {
      fs::last_write_time(files[i], hourAgo - std::chrono::seconds(i * 7));
      if (files[i].filename() == "movie.xml" &&
          files[i].string().find("/.") == std::string::npos)
        movies.push_back(files[i]);
    }
    for (size_t i = 0; i < folders.size(); ++i)
      fs::last_write_time(folders[i], hourAgo - std::chrono::seconds(i * 5));
    if (before) before();
    // Setting a time is a change of its own, which the change time shows: not trusted
    // until the margin has passed.
    std::this_thread::sleep_for(std::chrono::nanoseconds(kTrustMarginNs) + std::chrono::milliseconds(200));
    return movies;
  }

  void WriteFiveMovies() {
    for (int i = 0; i < 5; ++i)
      WriteBytes(Movies("Film " + std::to_string(i) + "/movie.xml"),
                 MovieXml("<genre>Drama</genre>", "5", "2001"));
  }

  Outcome FullRead() {
    SetEnvironment("VORLASQL_FULL_READ", "1");
    Outcome out = RunWith(1);
    SetEnvironment("VORLASQL_FULL_READ", nullptr);
    return out;
  }

  static void ExpectSame(const Outcome& rerun, const Outcome& full, const std::string& what) {
    EXPECT_EQ(rerun.statementFile, full.statementFile) << what;
    EXPECT_EQ(rerun.rows, full.rows) << what;
    EXPECT_EQ(rerun.protocol, full.protocol) << what;
    EXPECT_EQ(rerun.folders, full.folders) << what;
    EXPECT_EQ(rerun.xmlFiles, full.xmlFiles) << what;
    EXPECT_EQ(rerun.emptyXml, full.emptyXml) << what;
    EXPECT_EQ(rerun.emptyFolders, full.emptyFolders) << what;
    EXPECT_EQ(rerun.table, full.table) << what;
  }

  // New bytes of the same size with other values in them.
  static std::string SameSizeOther(const std::string& old) {
    std::string text = "<movie><genre>Western</genre><year>1961</year><rating>2</rating>";
    text.resize(std::max(old.size(), size_t{100}), ' ');
    return text;
  }

  // Every change of the table, one after the other on the same tree, each followed by a
  // rerun and a full read; a change of what the kept file is bound to reads everything.
  void ChangeAndCompare() {
    std::vector<fs::path> f = AgeMovieFiles();
    ASSERT_GE(f.size(), 12u);
    RunWith(2);
    ASSERT_TRUE(fs::exists(KeptFile()));
    const ConversionInput saved = input_;
    struct Change {
      const char* what;
      std::function<void()> apply;
      bool recalls;  // false: the kept file no longer applies
    } changes[] = {
        {"file edited", [&] { WriteBytes(f[0], MovieXml("<genre>Krimi</genre>", "9", "2020")); }, true},
        {"same size, older time",
         [&] {
           const auto time = fs::last_write_time(f[1]);
           WriteBytes(f[1], SameSizeOther(ReadBytes(f[1])));
           fs::last_write_time(f[1], time - std::chrono::hours(2));
         },
         true},
        {"file emptied", [&] { WriteBytes(f[2], ""); }, true},
        {"file grown", [&] { WriteBytes(f[3], "<year>1888</year>" + ReadBytes(f[3])); }, true},
        {"replaced by a new file, same size and time",
         [&] {
           const auto time = fs::last_write_time(f[4]);
           const fs::path fresh = root_ / "neu.xml";
           WriteBytes(fresh, SameSizeOther(ReadBytes(f[4])));
           fs::last_write_time(fresh, time);
           fs::rename(fresh, f[4]);
         },
         true},
        {"folder renamed",
         [&] { fs::rename(f[5].parent_path(), f[5].parent_path().string() + " neu"); }, true},
        {"folder moved",
         [&] {
           fs::create_directories(Movies("Verschoben"));
           fs::rename(f[6].parent_path(), Movies("Verschoben") / f[6].parent_path().filename());
         },
         true},
        {"folder deleted", [&] { fs::remove_all(f[7].parent_path()); }, true},
        {"name added, its folder's time set back",
         [&] {
           const fs::path folder = f[10].parent_path();
           const auto time = fs::last_write_time(folder);
           WriteBytes(folder / "zweiter.xml", MovieXml("<genre>Musical</genre>", "7", "1952"));
           fs::create_directory(folder / "Extras");
           WriteBytes(folder / "Extras" / "movie.xml", MovieXml("<genre>Doku</genre>", "6", "2003"));
           fs::last_write_time(folder, time);
         },
         true},
        {"folder added",
         [&] { WriteBytes(Movies("Neu/Film (2024)/movie.xml"), MovieXml("<genre>Drama</genre>", "8", "2024")); },
         true},
#ifndef _WIN32
        {"case twin added",
         [&] {
           const fs::path folder = f[8].parent_path();
           std::string twin = folder.filename().string(), name = twin;
           for (char& c : twin) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
           if (twin == name)
             for (char& c : twin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
           const fs::path copy = folder.parent_path() / twin / f[8].filename();
           WriteBytes(copy, SameSizeOther(ReadBytes(f[8])));
           fs::last_write_time(copy, fs::last_write_time(f[8]));
         },
         true},
#endif
        {"edited within the same second as the kept file's writing",
         [&] {
           // Written just before the last full read: that read kept it, but may not trust it.
           WriteBytes(f[9], MovieXml("<genre>Horror</genre>", "4", "1977"));
           FullRead();
           const auto time = fs::last_write_time(f[9]);
           WriteBytes(f[9], MovieXml("<genre>Heimat</genre>", "4", "1977"));
           fs::last_write_time(f[9], time);
         },
         true},
        {"FolderAsUtf8 changed", [&] { input_.FolderAsUtf8 = !input_.FolderAsUtf8; }, false},
        {"ReadNfo changed", [&] { input_.ReadNfo = !input_.ReadNfo; }, false},
        {"start folder changed",
         [&] {
           fs::create_directory_symlink(Movies(), root_ / "andere");
           input_.StartPath = plat::ProgramPathFromHost((root_ / "andere").string()) + "\\";
         },
         false},
        {"kept file truncated",
         [&] { fs::resize_file(KeptFile(), fs::file_size(KeptFile()) / 2); }, false},
        {"kept file corrupted",
         [&] {
           std::string bytes = ReadBytes(KeptFile());
           bytes[bytes.size() / 2] ^= 0x20;
           WriteBytes(KeptFile(), bytes);
         },
         false},
    };
    for (const Change& c : changes) {
      c.apply();
      Outcome rerun = RunWith(2);
      const size_t recalled = run_.Kept.Recalled, foldersRecalled = run_.Kept.FoldersRecalled;
      ExpectSame(rerun, FullRead(), c.what);
      if (c.recalls) {
        EXPECT_GT(recalled, 0u) << c.what;
        if (!plat::kWindows) {
          EXPECT_GT(foldersRecalled, 0u) << c.what;
        }
      } else {
        EXPECT_EQ(recalled, 0u) << c.what;
        EXPECT_EQ(foldersRecalled, 0u) << c.what;
      }
      if (input_.StartPath != saved.StartPath || input_.FolderAsUtf8 != saved.FolderAsUtf8 ||
          input_.ReadNfo != saved.ReadNfo) {
        input_ = saved;
        RunWith(2);  // the kept file of the usual start folder again
      }
    }
  }
};

TEST_F(KeptReads, SampleTreeAfterEachChange) {
  fs::copy(VORLA_SOURCE_DIR "/sample", Movies(), fs::copy_options::recursive);
  ChangeAndCompare();
}

TEST_F(KeptReads, MixedTreeAfterEachChange) {
  MakeMixedTree();
  ChangeAndCompare();
}

// File systems that do not show every change in their stamps, imitated over the real
// files: the rerun must still give what a full read gives. Each row is a way users' file
// systems hide a change (a share without change times, exFAT, a disk plugged in again
// under another device number, overlayfs's folders); the changes are those such a file
// system hides.
TEST_F(KeptReads, FileSystemsThatHideChangesGiveTheFullReadsCatalogue) {
#ifdef _WIN32
  GTEST_SKIP() << "the imitation wraps the POSIX layer";
#else
  struct Kind {
    const char* what;
    plat::Imitation imitation;
    bool recalls;  // whether a rerun may take anything from the kept file at all
  } kinds[] = {
      {"sshfs", {"fuse.sshfs", true, true, false, false, 0, 0}, false},
      {"exFAT through FUSE", {"fuseblk", false, true, true, true, 0, 0}, false},
      {"exFAT", {"exfat", false, true, true, true, 0, 0}, false},
      {"vfat", {"vfat", false, true, true, true, 0, 0}, false},
      {"ext4 plugged in again", {"ext4", false, false, false, false, 0, 77}, true},
      // Files a script wrote in one go share their change time: only their numbers tell
      // two swapped folders apart.
      {"ext4 with whole seconds", {"ext4", false, false, true, false, 0, 0}, true},
      {"overlayfs", {"overlay", false, false, false, true, 0, 0}, true},
      {"an unknown file system", {"fuse", false, false, false, false, 1000, 1}, false},
  };
  // One tree per kind, aged together: the wait for trust is paid once.
  const auto tree = [&](size_t k, const std::string& rel) {
    return Movies("k" + std::to_string(k) + "/" + rel);
  };
  for (size_t k = 0; k < std::size(kinds); ++k) {
    // "anfang" comes last in the listing's byte order and first in the catalogue's.
    for (const char* name : {"A/Erster (2001)", "A/Zweiter (2002)", "A/anfang (2000)",
                             "B/Dritter (2003)", "B/teil 2", "C/Fünfter (2005)", "C/Sechster (2006)"})
      WriteBytes(tree(k, std::string(name) + "/movie.xml"),
                 MovieXml("<genre>" + std::string(name).substr(2, 6) + "</genre>", "5", "2001"));
    WriteBytes(tree(k, "C/Sechster (2006)/notiz.txt"), MovieXml("<genre>Notiz</genre>", "2", "1999"));
  }
  // Read only in part: read again every time, so its protocol line comes every time (in
  // one tree whose file system hides nothing: it costs a few megabytes a run).
  const size_t withLargeFile = 4;
  // A link in a movie folder that leads nowhere yet, outside the tree (a disk not plugged
  // in): the folder's listing cannot be spared, for what the link is may change.
  for (size_t k = 0; k < std::size(kinds); ++k)
    fs::create_directory_symlink(root_ / ("ziel" + std::to_string(k)), tree(k, "A/anfang (2000)/Extras"));
  WriteBytes(tree(withLargeFile, "A/Erster (2001)/gross.xml"),
             MovieXml("<genre>Gross</genre>", "3", "1990") + std::string(kMovieTextLimit, ' '));
  AgeMovieFiles([&] {
    // The two swapped folders' files look alike but for their content.
    for (size_t k = 0; k < std::size(kinds); ++k)
      fs::last_write_time(tree(k, "A/Zweiter (2002)/movie.xml"),
                          fs::last_write_time(tree(k, "A/Erster (2001)/movie.xml")));
  });
  const std::string start = input_.StartPath;
  for (size_t k = 0; k < std::size(kinds); ++k) {
    const Kind& kind = kinds[k];
    SCOPED_TRACE(kind.what);
    input_.StartPath = start + "k" + std::to_string(k) + "\\";
    startBelow_ = "k" + std::to_string(k) + "/";
    const auto Movies = [&](const std::string& rel) { return tree(k, rel); };
    const plat::fault::ImitationScope imitated(kind.imitation);
    RunWith(2);
    ASSERT_TRUE(fs::exists(KeptFile()));
    Outcome rerun = RunWith(2);
    // Where the file system shows every change, an unchanged file is never read again.
    EXPECT_EQ(run_.Kept.Recalled, kind.recalls ? rerun.rows.size() - (k == withLargeFile) : 0u);
    ExpectSame(rerun, FullRead(), "unchanged");
    const auto keepTime = [](const fs::path& p, auto change) {
      const auto time = fs::last_write_time(p);
      change();
      fs::last_write_time(p, time);
    };
    const struct {
      const char* what;
      std::function<void()> apply;
    } changes[] = {
        {"two folders swap names",
         [&] {
           fs::rename(Movies("A/Erster (2001)"), Movies("A/tausch"));
           fs::rename(Movies("A/Zweiter (2002)"), Movies("A/Erster (2001)"));
           fs::rename(Movies("A/tausch"), Movies("A/Zweiter (2002)"));
         }},
        {"edited, its time put back",
         [&] {
           const fs::path m = Movies("B/Dritter (2003)/movie.xml");
           keepTime(m, [&] { WriteBytes(m, SameSizeOther(ReadBytes(m))); });
         }},
        {"an XML added, the folder's time put back",
         [&] {
           const fs::path folder = Movies("C/Fünfter (2005)");
           keepTime(folder, [&] { WriteBytes(folder / "zweit.xml", MovieXml("<genre>Neu</genre>", "8", "2010")); });
         }},
        {"a .txt renamed to .xml",
         [&] {
           fs::rename(Movies("C/Sechster (2006)/notiz.txt"), Movies("C/Sechster (2006)/notiz.xml"));
         }},
        {"an XML moved into another movie folder",
         [&] {
           fs::rename(Movies("C/Fünfter (2005)/zweit.xml"), Movies("A/Erster (2001)/zweit.xml"));
         }},
        {"a case-only rename", [&] { fs::rename(Movies("B/teil 2"), Movies("B/Teil 2")); }},
        {"a movie folder moved into another collection",
         [&] { fs::rename(Movies("B/Dritter (2003)"), Movies("A/Dritter (2003)")); }},
        {"a link in a movie folder comes to lead to a movie",
         [&] {
           WriteBytes(root_ / ("ziel" + std::to_string(k)) / "movie.xml",
                      MovieXml("<genre>Bonus</genre>", "6", "2011"));
         }},
    };
    for (const auto& c : changes) {
      c.apply();
      const Outcome rerun = RunWith(2);
      const size_t recalled = run_.Kept.Recalled;
      // The kept file that rerun wrote gives the next one all it gave, and more.
      const Outcome again = RunWith(3);
      EXPECT_GE(run_.Kept.Recalled, recalled) << c.what;
      const Outcome full = FullRead();
      ExpectSame(rerun, full, c.what);
      ExpectSame(again, full, std::string(c.what) + ", a third run");
    }
  }
#endif
}

// Two host spellings of one name side by side ("Müller" in UTF-8 and in Latin-1 bytes):
// each file gives its own values, the two come in the order of their bytes, and a rerun,
// also after one of them changed behind its kept time, gives what a full read gives.
TEST_F(KeptReads, TwoHostSpellingsOfOneNameKeepTheirOwnValues) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names have one spelling";
#else
  const fs::path utf8 = Movies("Reihe/M\xC3\xBCller.xml"), latin1 = Movies("Reihe/M\xFCller.xml");
  WriteBytes(utf8, MovieXml("<genre>Eins</genre>", "5", "2001"));
  WriteBytes(latin1, MovieXml("<genre>Zwei</genre>", "6", "2002"));
  WriteBytes(Movies("Reihe/anders.xml"), MovieXml("<genre>Drei</genre>", "7", "2003"));
  AgeMovieFiles();
  const auto genres = [](const Outcome& o) {
    std::vector<std::string> g;
    for (const auto& row : o.rows) g.push_back(row[1]);
    return g;
  };
  const Outcome full = FullRead();
  // Latin-1's 0xFC before UTF-8's 0xC3 0xBC? By bytes, UTF-8 first.
  EXPECT_EQ(genres(full), (std::vector<std::string>{"Drei", "Eins", "Zwei"}));
  RunWith(2);
  ExpectSame(RunWith(2), full, "unchanged");
  // The other file is taken from the kept file; the two are read every time.
  EXPECT_EQ(run_.Kept.Recalled, 1u);
  const auto time = fs::last_write_time(latin1);
  WriteBytes(latin1, MovieXml("<genre>Vier</genre>", "6", "2002"));
  fs::last_write_time(latin1, time);
  const Outcome changed = FullRead();
  EXPECT_EQ(genres(changed), (std::vector<std::string>{"Drei", "Eins", "Vier"}));
  ExpectSame(RunWith(2), changed, "one of them edited");
  ExpectSame(RunWith(3), changed, "a third run");
#endif
}

// The run files are the program's own: one replaced by a link (to the catalogue, a
// folder, a FIFO, an endless file) is never written through and never waited on; the run
// reads every file, and the link's target keeps what it held.
TEST_F(KeptReads, RunFilesThatAreLinksAreNeitherFollowedNorWrittenThrough) {
#ifdef _WIN32
  GTEST_SKIP() << "links need privileges on Windows";
#else
  WriteFiveMovies();
  AgeMovieFiles();
  const Outcome first = RunWith(2);
  const std::string table = Query("SELECT * FROM MovieData");
  ASSERT_FALSE(table.empty());
  fs::create_directory(root_ / "ordner");
  ASSERT_EQ(mkfifo((root_ / "fifo").c_str(), 0600), 0);
  const fs::path stmt = root_ / "prog" / "STMT.TXT";
  const struct {
    const char* what;
    fs::path file, target;
  } cases[] = {
      {"kept file to the database", KeptFile(), Db()},
      {"kept file to a folder", KeptFile(), root_ / "ordner"},
      {"kept file to a FIFO", KeptFile(), root_ / "fifo"},
      {"kept file to an endless file", KeptFile(), "/dev/zero"},
      {"kept file to a file of the kernel's", KeptFile(), "/proc/self/pagemap"},
      {"statement file to the database", stmt, Db()},
  };
  for (const auto& c : cases) {
    fs::remove(c.file);
    fs::create_symlink(c.target, c.file);
    const Outcome run = RunWith(2);
    if (c.file == KeptFile()) {
      EXPECT_EQ(run_.Kept.Recalled, 0u) << c.what;
    }
    ExpectSame(run, first, c.what);
    EXPECT_FALSE(fs::is_symlink(c.file)) << c.what;
    EXPECT_EQ(Query("SELECT * FROM MovieData"), table) << c.what;
  }
#endif
}

// A kept file is checked before anything in it is built, and one whose names would lead
// out of their folder is not used, even with its sum made to fit.
TEST_F(KeptReads, AKeptFileWithPathsInItsNamesIsNotUsed) {
  WriteFiveMovies();
  AgeMovieFiles();
  const Outcome first = RunWith(2);
  const std::string good = ReadBytes(KeptFile());
  // Its sum made anew over its body and its bound of trust.
  const auto resummed = [](std::string bytes) {
    const size_t body = bytes.size() - 8 - 32;
    bytes.replace(body + 8, 32, Md5Hex(Md5Hex(bytes.substr(0, body)) + bytes.substr(body, 8)));
    return bytes;
  };
  WriteBytes(KeptFile(), resummed(good));
  RunWith(2);
  EXPECT_EQ(run_.Kept.Recalled, 5u) << "the sum is made as the program makes it";
  // Each as long as "movie.xml", the name each folder's record keeps.
  for (const char* name : {"../../etc", "..\\..\\etc", "mo/ie.xml"}) {
    std::string bad = good;
    const size_t at = bad.rfind("movie.xml");
    ASSERT_NE(at, std::string::npos);
    bad.replace(at, 9, name);
    WriteBytes(KeptFile(), resummed(bad));
    const Outcome rerun = RunWith(2);
    EXPECT_EQ(run_.Kept.Recalled, 0u) << name;
    EXPECT_EQ(run_.Kept.FoldersRecalled, 0u) << name;
    ExpectSame(rerun, first, name);
  }
}

// A media manager's library: a movie folder without XML takes its .nfo files when the NFO
// reading is on, never a show's, a season's or an episode's; a folder with an XML keeps
// only that. Off, the run says how many folders it would read. The rerun gives what a full
// read gives, its .nfo files taken from the kept file like XML files.
TEST_F(KeptReads, NfoFilesOfFoldersWithoutXml) {
  const std::string kodi =
      "<movie><title>A</title><genre>Drama</genre><genre>Krimi</genre>"
      "<ratings><rating name=\"imdb\" max=\"10\" default=\"true\"><value>6.4</value></rating></ratings>"
      "<premiered>2017-11-15</premiered></movie>";
  WriteBytes(Movies("Kodi/Film A (2017)/movie.nfo"), kodi);
  WriteBytes(Movies("Kodi/Film B (2018)/Film B.nfo"), kodi);
  WriteBytes(Movies("Kodi/Film B (2018)/Film B.xml"), MovieXml("<genre>Western</genre>", "5", "2018"));
  WriteBytes(Movies("Serie/tvshow.nfo"), kodi);
  WriteBytes(Movies("Serie/Staffel 1/season.nfo"), kodi);
  WriteBytes(Movies("Serie/Staffel 1/Serie S01E02.nfo"), kodi);
  WriteBytes(Movies("Serie/Staffel 1/serie 1x03.nfo"), kodi);
  AgeMovieFiles();
  const std::string s = Start();
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "NFO lesen on" : "NFO lesen off");
    input_.ReadNfo = on;
    const Outcome first = RunWith(2);
    const int32_t nfoOnly = run_.NfoOnlyFolders;
    std::vector<std::string> folders;
    for (const auto& row : first.rows) folders.push_back(row[4]);
    if (on) {
      EXPECT_EQ(folders, (std::vector<std::string>{"Kodi/Film A (2017)", "Kodi/Film B (2018)"}));
      EXPECT_EQ(first.rows[0][1], "Drama/Krimi");
      EXPECT_EQ(first.rows[0][2], "2017");
      EXPECT_EQ(first.rows[1][1], "Western");
      EXPECT_EQ(nfoOnly, 0);
    } else {
      EXPECT_EQ(folders, (std::vector<std::string>{"Kodi/Film B (2018)"}));
      EXPECT_EQ(nfoOnly, 1);
      EXPECT_NE(std::find(first.protocol.begin(), first.protocol.end(),
                          "1 Filmordner mit .nfo-Datei, aber ohne XML: NFO lesen = TRUE in der INI liest sie"),
                first.protocol.end());
    }
    // The show's folders hold no movie either way.
    for (const char* folder : {"Serie\\", "Serie\\Staffel 1\\"})
      EXPECT_NE(std::find(first.protocol.begin(), first.protocol.end(),
                          "Dir ohne XML: " + s + folder), first.protocol.end()) << folder;
    const Outcome rerun = RunWith(2);
    EXPECT_EQ(run_.Kept.Recalled, first.rows.size());
    ExpectSame(rerun, FullRead(), "rerun");
  }
}

// Unchanged files are taken from the kept file, but not one last written shortly before
// the run that kept it: another change within the same second would not show.
TEST_F(KeptReads, RecentFilesAreReadAgain) {
  WriteFiveMovies();
  AgeMovieFiles();
  fs::last_write_time(Movies("Film 3/movie.xml"), fs::file_time_type::clock::now());
  // An old last-write time set just now: its change time is recent.
  fs::last_write_time(Movies("Film 1/movie.xml"), fs::file_time_type::clock::now() - std::chrono::hours(5));
  RunWith(1);
  EXPECT_EQ(run_.Kept.Recalled, 0u);
  RunWith(2);
  EXPECT_EQ(run_.Kept.Recalled, 3u);
}

// A rerun that found everything as the kept file has it leaves that file unwritten; one
// change and it is written anew.
TEST_F(KeptReads, AnUnchangedTreeLeavesTheKeptFileAsItWas) {
  WriteFiveMovies();
  AgeMovieFiles();
  RunWith(1);
  const std::string before = ReadBytes(KeptFile());
  const auto written = fs::last_write_time(KeptFile());
  const Outcome rerun = RunWith(2);
  EXPECT_EQ(run_.Kept.Recalled, 5u);
  EXPECT_TRUE(run_.Kept.Unchanged);
  EXPECT_EQ(fs::last_write_time(KeptFile()), written);
  EXPECT_EQ(ReadBytes(KeptFile()), before);
  ExpectSame(rerun, FullRead(), "unchanged");

  WriteBytes(Movies("Film 2/movie.xml"), MovieXml("<genre>Krimi</genre>", "6", "2002"));
  RunWith(2);
  EXPECT_FALSE(run_.Kept.Unchanged);
  EXPECT_NE(ReadBytes(KeptFile()), before);
}

// A run that fails or is ended leaves the kept file of the last good run.
TEST_F(KeptReads, FailedOrEndedRunKeepsThePreviousFile) {
  WriteFiveMovies();
  AgeMovieFiles();
  RunWith(1);
  const std::string before = ReadBytes(KeptFile());
  WriteBytes(Movies("Film 9/movie.xml"), MovieXml("<genre>Krimi</genre>", "6", "2002"));
  input_.Protocol = nullptr;

  fs::create_directory(Movies("kaputt.db"));  // a folder: the database cannot be opened
  input_.DatabaseName = "kaputt.db";
  EXPECT_FALSE(BuildStatementList(NewRun()));
  EXPECT_FALSE(LoadDatabase(run_).ErrorText.empty());
  EXPECT_EQ(ReadBytes(KeptFile()), before);

  input_.DatabaseName = "movies.db";
  input_.Observer = [](Progress step, const ScanCountersRecord&) {
    if (step == Progress::FolderFound) throw std::runtime_error("ended");
  };
  EXPECT_THROW(BuildStatementList(NewRun()), std::runtime_error);
  EXPECT_EQ(ReadBytes(KeptFile()), before);
}

// Stopping at a failure waits for nothing left in the queue: the pool's end drops the
// jobs not yet started. The job running after the failure holds on until every queued
// job is gone (each holds a token), so a pool that ran its queue would start more.
TEST(OrderedJobs, StoppingAtAFailureRunsNothingLeftInTheQueue) {
  const size_t count = 100, failing = 10;
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> queued = token;
  std::atomic<int> startedAfter{0};
  {
    WorkerPool pool(1);
    OrderedJobs<int> jobs(pool, JobWindow(pool.Threads()));
    try {
      for (size_t i = 0; i < count; ++i) {
        jobs.Fill(count, [&](size_t k) {
          return [k, failing, token, &queued, &startedAfter] {
            if (k == failing) throw IoError("m.xml", "read error");
            if (k > failing) {
              ++startedAfter;
              for (int wait = 0; queued.use_count() > 1 && wait < 10000; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return static_cast<int>(k);
          };
        });
        jobs.Take(kWaitTick, [] {});
      }
    } catch (const IoError&) {
    }
    token.reset();
  }
  EXPECT_LE(startedAfter.load(), 1) << "jobs queued behind the failure ran";
}

}  // namespace
