// A settings file behind a symbolic link: the link stays, its target takes the new
// line; what cannot be written stops with the input/output error and stays as it was.
// (Symbolic links and POSIX permissions: the Windows build is tested under Wine.)
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/text_file.h"
#include "settings/settings.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Files are compared byte for byte, so a write may change only the value; the section line and
// both CRLF ends stay.
const std::string kOld = "[Programm]\r\nQuelle = alt\r\n";
const std::string kNew = "[Programm]\r\nQuelle = neu\r\n";

void WriteQuelle(const TempFolder& dir, const std::string& name) {
  WriteSettingValue(dir.Path(name), "Programm", "Quelle", "neu");
}

TEST(SettingsLinkTest, ALinkStaysALinkAndADanglingOneIsAnInputOutputError) {
  TempFolder dir;
  fs::create_directory(dir.Host("echt"));
  dir.Put("echt/vorla-sql.INI", kOld);
  // The target is relative to the link's own folder, and read_symlink must later give back this
  // same text.
  fs::create_symlink("echt/vorla-sql.INI", dir.Host("vorla-sql.INI"));
  WriteQuelle(dir, "vorla-sql.INI");
  EXPECT_EQ(dir.Get("echt/vorla-sql.INI"), kNew);
  EXPECT_EQ(fs::read_symlink(dir.Host("vorla-sql.INI")), "echt/vorla-sql.INI");

  // The target's folder does not exist. The write must throw without creating it or turning the
  // link into a plain file.
  fs::create_symlink("fehlt/vorla-sql.INI", dir.Host("lose.INI"));
  EXPECT_THROW(WriteQuelle(dir, "lose.INI"), IoError);
  EXPECT_TRUE(fs::is_symlink(dir.Host("lose.INI")));
  EXPECT_FALSE(dir.Has("fehlt"));
}

TEST(SettingsLinkTest, ALinkToAReadOnlyFileIsAnInputOutputError) {
  TempFolder dir;
  dir.Put("ziel.INI", kOld);
  fs::permissions(dir.Host("ziel.INI"), fs::perms::owner_read);
  // A user such as root may write despite the mode. Append mode lets this probe open the file
  // without truncating it.
  if (std::ofstream(dir.Host("ziel.INI"), std::ios::app)) GTEST_SKIP() << "permissions do not bind this user";
  fs::create_symlink("ziel.INI", dir.Host("vorla-sql.INI"));
  try {
    WriteQuelle(dir, "vorla-sql.INI");
    ADD_FAILURE() << "no IoError";
  } catch (const IoError& e) {
    // The error names the path the caller passed, not the link's target.
    EXPECT_EQ(e.path, dir.Path("vorla-sql.INI"));
    EXPECT_FALSE(e.reason.empty());
  }
  EXPECT_EQ(dir.Get("ziel.INI"), kOld);
  EXPECT_TRUE(fs::is_symlink(dir.Host("vorla-sql.INI")));
}

TEST(SettingsLinkTest, ALinkIntoAFolderWithoutWritePermissionIsRewrittenInPlace) {
  TempFolder dir;
  fs::create_directory(dir.Host("fest"));
  dir.Put("fest/vorla-sql.INI", kOld);
  struct stat before {};
  ASSERT_EQ(stat(dir.Host("fest/vorla-sql.INI").c_str(), &before), 0);
  // Without the write bit no entry can be created, renamed or removed here, though the file itself
  // stays writable, so it cannot be replaced by a new one.
  fs::permissions(dir.Host("fest"), fs::perms::owner_read | fs::perms::owner_exec);
  if (std::ofstream(dir.Host("fest/probe"))) {
    fs::permissions(dir.Host("fest"), fs::perms::owner_all);
    GTEST_SKIP() << "permissions do not bind this user";
  }
  fs::create_symlink("fest/vorla-sql.INI", dir.Host("vorla-sql.INI"));
  EXPECT_NO_THROW(WriteQuelle(dir, "vorla-sql.INI"));
  // Restored before an ASSERT can leave the test: ~TempFolder adds rights only to the top folder
  // and could not empty this one.
  fs::permissions(dir.Host("fest"), fs::perms::owner_all);
  EXPECT_EQ(dir.Get("fest/vorla-sql.INI"), kNew);
  struct stat after {};
  ASSERT_EQ(stat(dir.Host("fest/vorla-sql.INI").c_str(), &after), 0);
  // An equal inode number shows that the old file was written into, not exchanged.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(fs::is_symlink(dir.Host("vorla-sql.INI")));
}

}  // namespace
#endif
