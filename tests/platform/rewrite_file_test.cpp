// Rewriting a whole file: a new file takes the old one's place with its mode and owner,
// a link stays a link, a file whose owner a new file could not keep is written over in
// place, and what leads nowhere is refused without a trace.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

class RewriteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = fs::path("/tmp") / ("vorla-rewrite-" + std::to_string(std::random_device{}()));
    fs::create_directories(host_);
    root_ = plat::ProgramPathFromHost(host_.string()) + "\\";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(host_, ec);
  }
  std::string Path(std::string name) const {
    std::replace(name.begin(), name.end(), '/', '\\');
    return root_ + name;
  }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(host_ / name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(host_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  struct stat Stat(const std::string& name) const {
    struct stat st {};
    EXPECT_EQ(stat((host_ / name).c_str(), &st), 0) << name;
    return st;
  }
  std::vector<std::string> Names(const std::string& folder = "") const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(host_ / folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path host_;
  std::string root_;  // program form, with a trailing backslash
};

TEST_F(RewriteFileTest, ANewFileTakesTheOldOnesPlaceWithItsModeAndOwner) {
  Put("Einstellung.INI", "alte Zeilen, mehr als die neuen");
  ASSERT_EQ(chmod((host_ / "Einstellung.INI").c_str(), 0640), 0);
  // Root gives the file away to show that the new one gets the same owner.
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() == 0 && nobody != nullptr) {
    ASSERT_EQ(chown((host_ / "Einstellung.INI").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  const struct stat before = Stat("Einstellung.INI");

  // Named in another letter case: the real name stays.
  ASSERT_TRUE(plat::RewriteFile(Path("EINSTELLUNG.INI"), "neu"));
  EXPECT_EQ(Get("Einstellung.INI"), "neu");
  const struct stat after = Stat("Einstellung.INI");
  EXPECT_NE(after.st_ino, before.st_ino) << "not written over in place";
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);

  ASSERT_TRUE(plat::RewriteFile(Path("Neu.INI"), "ganz neu")) << "a missing file is made";
  EXPECT_EQ(Get("Neu.INI"), "ganz neu");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Einstellung.INI", "Neu.INI"})) << "no trial copy left";
}

TEST_F(RewriteFileTest, ALinkStaysALinkAndItsTargetIsRewrittenBesideIt) {
  fs::create_directories(host_ / "echt");
  fs::create_directories(host_ / "links");
  Put("echt/s.INI", "alt");
  fs::create_symlink("../echt/s.INI", host_ / "links/s.INI");
  fs::create_symlink("s.INI", host_ / "links/kette.INI");  // a link to a link

  ASSERT_TRUE(plat::RewriteFile(Path("links/s.INI"), "neu"));
  EXPECT_EQ(Get("echt/s.INI"), "neu");
  ASSERT_TRUE(plat::RewriteFile(Path("links/kette.INI"), "neuer"));
  EXPECT_EQ(Get("echt/s.INI"), "neuer");
  EXPECT_EQ(fs::read_symlink(host_ / "links/s.INI"), "../echt/s.INI");
  EXPECT_EQ(fs::read_symlink(host_ / "links/kette.INI"), "s.INI");
  EXPECT_EQ(Names("echt"), (std::vector<std::string>{"s.INI"}));
  EXPECT_EQ(Names("links"), (std::vector<std::string>{"kette.INI", "s.INI"}));
}

TEST_F(RewriteFileTest, WhatLeadsNowhereIsRefusedAndLeftAsItIs) {
  fs::create_symlink(host_ / "nirgends.INI", host_ / "lose.INI");
  fs::create_directory(host_ / "Ordner.INI");
  fs::create_symlink("Ordner.INI", host_ / "zumOrdner.INI");
  for (const char* name : {"lose.INI", "Ordner.INI", "zumOrdner.INI", "fehlt/s.INI"}) {
    std::string reason;
    EXPECT_FALSE(plat::RewriteFile(Path(name), "neu", &reason)) << name;
    EXPECT_FALSE(reason.empty()) << name;
  }
  EXPECT_TRUE(fs::is_symlink(host_ / "lose.INI"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ordner.INI", "lose.INI", "zumOrdner.INI"}));
  EXPECT_TRUE(Names("Ordner.INI").empty());
}

// Acts as another user for a while (root only).
class EffectiveUser {
 public:
  explicit EffectiveUser(uid_t uid) : ok_(seteuid(uid) == 0) {}
  ~EffectiveUser() {
    if (ok_) {
      EXPECT_EQ(seteuid(0), 0);
    }
  }
  bool Ok() const { return ok_; }

 private:
  bool ok_;
};

TEST_F(RewriteFileTest, AFileOfAnotherOwnerIsWrittenOverInPlace) {
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root to act as another user";
  // A folder anyone may write in, with root's file that anyone may write: a new file
  // made by another user would be that user's.
  ASSERT_EQ(chmod(host_.c_str(), 0777), 0);
  Put("s.INI", "alte Zeilen, mehr als die neuen");
  ASSERT_EQ(chmod((host_ / "s.INI").c_str(), 0666), 0);
  const struct stat before = Stat("s.INI");
  bool rewritten = false;
  std::string reason;
  {
    EffectiveUser as(nobody->pw_uid);
    ASSERT_TRUE(as.Ok());
    rewritten = plat::RewriteFile(Path("s.INI"), "neu", &reason);
  }
  EXPECT_TRUE(rewritten) << reason;
  EXPECT_EQ(Get("s.INI"), "neu");
  const struct stat after = Stat("s.INI");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"s.INI"}));
}

}  // namespace
