/*
 * Exercises buffered text output and whole-file reading on files in a temporary folder. Output
 * passes through TextFile's buffer and reaches the disk on a flush, a close, destruction or when
 * much has been written, so the tests read the file back at chosen moments to see which step wrote
 * it. Open and the write calls report failure by throwing IoError, whereas TryOpen and the read
 * functions return false.
 */
#include "base/text_file.h"

#include <gtest/gtest.h>

#include "tests/settings/temp_folder.h"

TEST(TextFile, WritesBufferedLinesWithCrLf) {
  TempFolder dir;
  TextFile f;
  f.Open(dir.Path("Liste.txt"), TextFile::Mode::Create);
  EXPECT_TRUE(f.IsOpen());
  EXPECT_EQ(f.Path(), dir.Path("Liste.txt"));
  f.WriteLine("vorla-sql V1.06 05/12");
  f.Write("Protokoll: \xFC");
  EXPECT_EQ(dir.Get("Liste.txt"), "") << "nothing reaches the file before a flush";
  f.Flush();
  EXPECT_EQ(dir.Get("Liste.txt"), "vorla-sql V1.06 05/12\r\nProtokoll: \xFC");
  // The text from Write has no line end yet, so the empty line adds just CR and LF to it.
  f.WriteLine("");
  f.Close();
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(dir.Get("Liste.txt"), "vorla-sql V1.06 05/12\r\nProtokoll: \xFC\r\n");
}

TEST(TextFile, LargeOutputReachesTheFileWithoutAFlush) {
  TempFolder dir;
  TextFile f;
  f.Open(dir.Path("STMT.TXT"), TextFile::Mode::Create);
  const std::string line(999, 'i');
  for (int i = 0; i < 200; ++i) f.WriteLine(line);
  // Output of about 200 KB must spill to disk before the close. Afterwards the size is exact: 200
  // lines of 999 characters plus CR and LF make 200,200 bytes.
  EXPECT_GT(dir.Get("STMT.TXT").size(), 0u);
  f.Close();
  EXPECT_EQ(dir.Get("STMT.TXT").size(), 200u * 1001u);
}

TEST(TextFile, CreateEmptiesAndAppendKeeps) {
  TempFolder dir;
  dir.Put("Protokoll.TXT", "alt\r\n");
  {
    TextFile f;
    f.Open(dir.Path("Protokoll.TXT"), TextFile::Mode::Append);
    f.WriteLine("");
  }  // the destructor closes and writes what is buffered
  EXPECT_EQ(dir.Get("Protokoll.TXT"), "alt\r\n\r\n");
  TextFile f;
  f.Open(dir.Path("Protokoll.TXT"), TextFile::Mode::Create);
  f.Close();
  EXPECT_EQ(dir.Get("Protokoll.TXT"), "");
}

TEST(TextFile, FailedOpensAndWritesThrowIoErrorWithPathAndReason) {
  TempFolder dir;
  TextFile f;
  try {
    f.Open(dir.Path("fehlt\\Liste.txt"), TextFile::Mode::Create);
    ADD_FAILURE() << "no IoError";
  } catch (const IoError& e) {
    EXPECT_EQ(e.path, dir.Path("fehlt\\Liste.txt"));
    EXPECT_FALSE(e.reason.empty());
    EXPECT_NE(std::string(e.what()).find(e.path), std::string::npos);
  }
  // Append does not create a missing file, so both ways of opening fail and leave none behind.
  EXPECT_THROW(f.Open(dir.Path("none.TXT"), TextFile::Mode::Append), IoError);
  EXPECT_FALSE(f.TryOpen(dir.Path("none.TXT"), TextFile::Mode::Append));
  EXPECT_FALSE(dir.Has("none.TXT"));
  EXPECT_THROW(f.WriteLine("x"), IoError) << "writing to a file that is not open";
}

TEST(ReadWholeFile, ReadsEveryByteOrReportsFailure) {
  TempFolder dir;
  // The explicit length of 6 keeps the zero byte and what follows it; without it the string would
  // end after "a".
  const std::string bytes = std::string("a\0b\r\n\xFF", 6) + std::string(200000, 'z');
  dir.Put("f.bin", bytes);
  std::string got = "old";
  ASSERT_TRUE(ReadWholeFile(dir.Path("f.bin"), got));
  // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 200,006 bytes.
  EXPECT_TRUE(got == bytes);
  dir.Put("empty", "");
  ASSERT_TRUE(ReadWholeFile(dir.Path("empty"), got));
  EXPECT_EQ(got, "");
  EXPECT_FALSE(ReadWholeFile(dir.Path("none"), got));
}

// A CR counts as part of a line end just before an LF, so "a\rb\r" stays one line with both CRs. A
// final line end adds no empty line after it.
TEST(ReadTextLines, SplitsAtCrLfAndLf) {
  TempFolder dir;
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\rb\r", {"a\rb\r"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    dir.Put("t.txt", c.bytes);
    // The old entry must vanish, which shows that the call replaces the list and does not append.
    std::vector<std::string> lines{"old"};
    ASSERT_TRUE(ReadTextLines(dir.Path("t.txt"), lines));
    EXPECT_EQ(lines, c.lines) << c.bytes;
  }
  std::vector<std::string> lines;
  EXPECT_FALSE(ReadTextLines(dir.Path("none"), lines));
}
