// A share that fails under the scan, made by the fault layer in front of the real files:
// gone and refused folders and files cost their rows and say so; an input/output error
// stops the run before the database, at the same place with one worker or several.
#include "conversion_fixture.h"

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

}  // namespace
