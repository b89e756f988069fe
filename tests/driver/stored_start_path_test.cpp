// A typed start path goes into the settings file and must come back unchanged at the
// next start, also when it holds characters the settings syntax uses itself.
#include "conversion/conversion.h"
#include "driver/driver.h"
#include "tests/driver/driver_test_util.h"

using namespace driver_test;

namespace {

class StoredStartPathTest : public DriveFixture {
 protected:
  void SetUp() override {
    DriveFixture::SetUp();
    if (IsSkipped()) return;
    Settings.Zieldb = "kat.db";
    Settings.Table = "Filme";
    WriteSettingsFile(SettingsPath);
    RunOutcome = {};
  }
};

TEST_F(StoredStartPathTest, SemicolonInTheFolderNameComesBackAtTheNextStart) {
  WriteMovie(Host("Filme;2/Alpha (2001)"), "Action", "8.5", "2001");
  Keys("m:\\filme;2{Enter}{Esc}");
  ConversionDialogue();
  ASSERT_TRUE(RunOutcome.anyConversionSucceeded);

  Settings = SettingsRecord{};
  LoadSettings(SettingsPath);
  EXPECT_EQ(Settings.Quelle, "M:\\Filme;2\\");
}

}  // namespace
