/*
 * Checks drive type names and drive details against the running machine, which must have a drive C
 * and no drive Q.
 */
#include "chooser/drive_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Masking explains the last rows: 0x83 & 0x7F is 3, "Platte", and -1 becomes 127, which has no
// name.
TEST(DriveTypeName, ByLow7BitsOfTheCode) {
  struct Case {
    int code;
    std::string name;
  } cases[] = {{0, ""}, {1, ""}, {2, "DiskLw"}, {3, "Platte"}, {4, "NetzLw"},
               {5, "CD-ROM"}, {6, "RAM Lw"}, {7, ""}, {0x83, "Platte"}, {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(DriveTypeName(c.code), c.name) << c.code;
}

TEST(DriveInfo, PresentDrivesOnly) {
  DriveInfo c = GetDriveInfo('c');
  EXPECT_EQ(c.Letter, u'C');
  EXPECT_TRUE(c.TypeName == "Platte" || c.TypeName == "NetzLw") << c.TypeName;
  EXPECT_EQ(c.VolumeLabel, "");
  EXPECT_GT(c.TotalBytes, 0);
  EXPECT_GE(c.FreeBytes, 0);
  for (char letter : {'Q', '1', '\0'}) {
    DriveInfo none = GetDriveInfo(letter);
    EXPECT_EQ(none.Letter, 0);
    EXPECT_EQ(none.TypeName, "");
    EXPECT_EQ(none.TotalBytes, 0);
  }
  const DriveList drives = FillDriveList();
  // The index is the letter's distance from 'A', and Letter 0 marks an absent drive.
  EXPECT_EQ(drives[2].Letter, u'C');
  EXPECT_EQ(drives[16].Letter, 0);
}

}  // namespace
