// A share that fails or stalls under the scan, made by the fault layer in front of the
// real files: gone and refused folders and files cost their rows and say so; an
// input/output error stops the run before the database, at the same place with one
// worker or several; a share that does not answer is left by Esc or at the deadline.
#include "conversion_fixture.h"

#include <chrono>
#include <thread>

#include "conversion/worker_pool.h"

#include "platform/memory/fault_files.h"

using namespace conv_test;
using plat::FailKind;
using plat::FileCall;

namespace {

class ShareFaultTest : public ConversionTest {
 protected:
  void SetUp() override {
    ConversionTest::SetUp();
    for (const char* part : {"A", "B"})
      for (int i = 0; i < 10; ++i)
        WriteBytes(Movies(std::string(part) + "/Film " + std::to_string(i) + "/m.xml"),
                   MovieXml("<genre>Drama</genre>", "5", "2001"));
  }
  bool ProtocolHas(const std::string& line) {
    for (const std::string& l : ProtocolLines())
      if (l == line) return true;
    return false;
  }
};

struct FaultCase {
  const char* name;
  plat::fault::Rule rule;
  RunStop stop;           // None: the run goes through
  const char* stopPath;   // below the start path
  size_t rows;            // rows made (when it went through) or files taken (stopped)
  const char* line;       // the protocol line that names the fault, below the start path
};

TEST_F(ShareFaultTest, EachFaultKindOnOneWorkerAndOnSeveral) {
  const FaultCase cases[] = {
      {"listing refused at once", {FileCall::List, "\\B\\*", FailKind::InputOutput},
       RunStop::InputOutput, "B\\", 0, nullptr},
      {"listing breaks off midway", {FileCall::List, "\\B\\*", FailKind::InputOutput, 4},
       RunStop::InputOutput, "B\\", 0, nullptr},
      // Listed through its parent's open folder first, then by its own listing.
      {"a movie folder's listing breaks off", {FileCall::List, "\\B\\Film 3\\*", FailKind::InputOutput, 1},
       RunStop::InputOutput, "B\\Film 3\\", 0, nullptr},
      {"folder refused", {FileCall::List, "\\B\\Film 3\\*", FailKind::Denied},
       RunStop::None, nullptr, 19,
       "Dir nicht lesbar: @B\\Film 3\\ - Permission denied (injected)"},
      {"folder gone", {FileCall::List, "\\B\\Film 3\\*", FailKind::Gone},
       RunStop::None, nullptr, 19,
       "Dir nicht lesbar: @B\\Film 3\\ - No such file or directory (injected)"},
      {"file gone", {FileCall::Open, "B\\Film 4\\m.xml", FailKind::Gone},
       RunStop::None, nullptr, 19,
       "XML nicht lesbar: @B\\Film 4\\m.xml - No such file or directory (injected)"},
      {"file refused", {FileCall::Open, "B\\Film 4\\m.xml", FailKind::Denied},
       RunStop::None, nullptr, 19,
       "XML nicht lesbar: @B\\Film 4\\m.xml - Permission denied (injected)"},
      {"file cannot be opened", {FileCall::Open, "B\\Film 4\\m.xml", FailKind::InputOutput},
       RunStop::InputOutput, "B\\Film 4\\m.xml", 14, nullptr},
      {"read breaks off", {FileCall::Read, "B\\Film 4\\m.xml", FailKind::InputOutput, 10},
       RunStop::InputOutput, "B\\Film 4\\m.xml", 14, nullptr},
      {"start folder unreachable", {FileCall::Stat, "movies\\", FailKind::InputOutput},
       RunStop::InputOutput, "", 0, nullptr},
  };
  for (int workers : {1, 4}) {
    input_.Workers = workers;
    for (const FaultCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(workers) + " workers");
      protocol_.CloseQuietly();
      protocol_.Open(input_.StatementFolder + "Protokoll.TXT", TextFile::Mode::Create);
      fs::remove(root_ / "prog" / "STMT.TXT");
      {
        plat::fault::Scope faults({c.rule});
        const bool nothingToLoad = BuildStatementList(NewRun());
        EXPECT_EQ(nothingToLoad, c.stop != RunStop::None);
      }
      EXPECT_EQ(run_.Stop.Kind, c.stop);
      if (c.stop != RunStop::None) {
        EXPECT_EQ(run_.Stop.Path, Start() + c.stopPath);
        EXPECT_NE(run_.Stop.Reason.find("(injected)"), std::string::npos) << run_.Stop.Reason;
        EXPECT_EQ(run_.ScanCounters.XmlFileCount, static_cast<int32_t>(c.rows));
        EXPECT_FALSE(fs::exists(root_ / "prog" / "STMT.TXT"));
        continue;
      }
      EXPECT_EQ(run_.StatementList.size(), c.rows);
      EXPECT_EQ(run_.ScanCounters.XmlFileCount, static_cast<int32_t>(c.rows));
      EXPECT_EQ(StatementLines().size(), c.rows + 4);
      if (c.line) {
        std::string line = c.line;
        line.replace(line.find('@'), 1, Start());
        EXPECT_TRUE(ProtocolHas(line)) << line;
      }
    }
  }
}

// The share unmounted under the scan: a folder is gone and the start folder is no longer
// the one the scan began in (the bare mount point) - an input/output error, not a
// catalogue with fewer movies.
TEST_F(ShareFaultTest, AGoneFolderWhoseStartFolderWentIsAnInputOutputError) {
  for (int workers : {1, 4}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    input_.Workers = workers;
    plat::fault::Scope faults({{FileCall::List, "\\B\\Film 5\\*", FailKind::Gone},
                               {FileCall::Stat, "movies\\", FailKind::Gone, 0, 1}});
    EXPECT_TRUE(BuildStatementList(NewRun()));
    EXPECT_EQ(run_.Stop.Kind, RunStop::InputOutput);
    EXPECT_EQ(run_.Stop.Path, Start() + "B\\Film 5\\");
    EXPECT_NE(run_.Stop.Reason.find("nicht mehr erreichbar"), std::string::npos) << run_.Stop.Reason;
  }
}

// Nothing to take: an empty start folder (an unmounted share's mount point) and a tree
// whose every file is refused write no statement file and no database.
TEST_F(ShareFaultTest, NotOneFileTakenStopsBeforeTheDatabase) {
  Convert();
  ASSERT_EQ(Query("SELECT count(*) FROM MovieData;"), "20\n");
  for (int workers : {1, 4}) {
    input_.Workers = workers;
    {
      plat::fault::Scope faults({{FileCall::Open, "m.xml", FailKind::Denied}});
      EXPECT_TRUE(BuildStatementList(NewRun()));
      EXPECT_EQ(run_.Stop.Kind, RunStop::NoXmlFile);
      EXPECT_EQ(run_.ScanCounters.XmlFileCount, 0);
    }
  }
  fs::remove_all(Movies("A"));
  fs::remove_all(Movies("B"));
  EXPECT_TRUE(BuildStatementList(NewRun()));
  EXPECT_EQ(run_.Stop.Kind, RunStop::NoXmlFile);
  EXPECT_EQ(run_.Stop.Path, Start());
  EXPECT_EQ(Query("SELECT count(*) FROM MovieData;"), "20\n");
}

using Clock = std::chrono::steady_clock;

// A share that stops answering: the calling thread keeps turning, tells how long it has
// waited, and ends the run on the user's word or at the deadline without waiting for
// the stuck worker; an answer in time lets the run go through.
class ShareWaitTest : public ShareFaultTest {
 protected:
  void SetUp() override {
    ShareFaultTest::SetUp();
    input_.StallNoticeMs = 100;
  }
  double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
  }
};

// A listing or a file held for good: Esc at the notice, or the deadline, ends the run
// while the worker is still held.
TEST_F(ShareWaitTest, EscOrTheDeadlineEndsARunWhoseWorkerIsStuck) {
  const struct {
    const char* name;
    plat::fault::Rule hold;
  } stalls[] = {
      {"listing", {FileCall::List, "\\B\\Film 3\\*", FailKind::None, 0, 0, true}},
      {"file", {FileCall::Open, "B\\Film 4\\m.xml", FailKind::None, 0, 0, true}},
  };
  for (int workers : {1, 4}) {
    for (const auto& stall : stalls) {
      for (bool byEsc : {true, false}) {
        SCOPED_TRACE(std::string(stall.name) + (byEsc ? ", Esc, " : ", deadline, ") +
                     std::to_string(workers) + " workers");
        input_.Workers = workers;
        input_.ShareTimeout = byEsc ? 0 : 1;
        int notices = 0;
        input_.Stalled = [&](int seconds) {
          // An answer after a notice (the start folder's file system asked slowly, as
          // under Wine) takes it away; the held call's notice counts.
          if (seconds == 0) return true;
          ++notices;
          // Esc once the worker is held (a busy machine may pause before that).
          return !byEsc || plat::fault::Held() == 0;
        };
        plat::fault::Scope faults({stall.hold});
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(BuildStatementList(NewRun()));
        EXPECT_LT(Seconds(start), 5.0);
        // Left behind, not waited for (a listing may hold a subfolder it lists through
        // itself, and that folder's own listing the same call).
        EXPECT_GE(plat::fault::Held(), 1);
        EXPECT_EQ(run_.Stop.Kind, byEsc ? RunStop::Cancelled : RunStop::TimedOut);
        EXPECT_EQ(run_.Stop.Path, Start());
        EXPECT_EQ(notices > 0, true);
        EXPECT_FALSE(fs::exists(root_ / "prog" / "STMT.TXT"));
        input_.Stalled = nullptr;
      }
    }
  }
  EXPECT_TRUE(WorkerPool::AnyAbandoned());
}

// A share slow to answer: the notice comes, goes when the answer does, and the run
// gives every movie.
TEST_F(ShareWaitTest, AnAnswerInTimeTakesTheNoticeAway) {
  for (int workers : {1, 4}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    input_.Workers = workers;
    input_.ShareTimeout = 30;
    std::vector<int> seen;
    std::thread answer;
    input_.Stalled = [&](int seconds) {
      seen.push_back(seconds);
      if (seconds > 0 && seen.size() == 1) {
        // The share answers a little later.
        answer = std::thread([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          plat::fault::Release();
        });
      }
      return true;
    };
    plat::fault::Scope faults({{FileCall::List, "\\A\\*", FailKind::None, 0, 0, true}});
    EXPECT_FALSE(BuildStatementList(NewRun()));
    if (answer.joinable()) answer.join();
    EXPECT_EQ(run_.StatementList.size(), 20u);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_GT(seen.front(), 0);
    EXPECT_EQ(seen.back(), 0);
  }
}

TEST(ShareTimeout, TheSettingOrTheDefault) {
  const struct {
    const char* setting;
    int seconds;
  } cases[] = {{"", 120}, {"0", 120}, {"-5", 120}, {"zwei", 120}, {"10s", 120},
               {"30", 30}, {" 5 ", 5}, {"1", 1}};
  for (const auto& c : cases) EXPECT_EQ(ShareTimeoutSeconds(c.setting), c.seconds) << c.setting;
}


}  // namespace
