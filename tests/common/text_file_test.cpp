#include "common/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_file_blocks.h"
#include "tests/support/screen_fixture.h"

namespace {

using test_support::DriveRig;

std::string Bytes(std::size_t count, std::uint32_t seed) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(seed >> 24);
  }
  return bytes;
}

struct TextFileTest : ::testing::Test {
  DriveRig rig;
  common::TextFile file{*rig.fs, rig.io};

  void OpenOn(const std::string& content, common::TextFile& f, const char* name = "IN.TXT") {
    rig.dir.Write(name, content);
    f.Assign(name);
    f.OpenRead();
    ASSERT_EQ(rig.io.code, 0);
  }
  std::vector<std::string> AllLines(const std::string& content) {
    OpenOn(content, file);
    std::vector<std::string> lines;
    while (!file.LinesEnded()) lines.push_back(file.ReadLine().Str());
    EXPECT_EQ(file.ReadLine().Str(), "");  // and empty for ever after
    EXPECT_EQ(rig.io.code, 0);
    return lines;
  }
};

TEST_F(TextFileTest, LineRules) {
  using Lines = std::vector<std::string>;
  const std::string line300 = std::string(255, 'a') + std::string(45, 'b');
  const std::string atBlockEnd = std::string(127, 'x') + "\r\nnext\r\n";  // the CR ends a 128-byte block
  struct Case {
    const char* what;
    std::string content;
    Lines expected;
  } cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR alone", "one\rtwo\r", {"one", "two"}},
      {"no end on the last line", "one\r\ntwo", {"one", "two"}},
      {"LF alone is a byte", "one\ntwo\n\r\n", {"one\ntwo\n"}},
      {"one LF only after CR", "a\r\n\nb\r\n", {"a", "\nb"}},
      {"empty lines", "\r\n\r\r\n", {"", "", ""}},
      {"300-byte line", line300 + "\r\nafter\r\n", {std::string(255, 'a'), "after"}},
      {"byte 26 ends the lines", "one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw"}},
      {"CR LF across a block", atBlockEnd, {std::string(127, 'x'), "next"}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    file.Close();
    rig.io.code = 0;
    EXPECT_EQ(AllLines(c.content), c.expected) << c.what;
  }
}

TEST_F(TextFileTest, LfOnlyFileIsOneLongLineCut) {
  std::string content;
  for (int i = 0; i < 40; ++i) content += "line " + std::to_string(i) + "\n";
  OpenOn(content, file);
  EXPECT_EQ(file.ReadLine().Str(), content.substr(0, 255));
  EXPECT_TRUE(file.LinesEnded());
}

TEST_F(TextFileTest, ByteReadsGiveEveryValueThenByte26) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  OpenOn("L\r\n" + all, file);
  EXPECT_EQ(file.ReadLine().Str(), "L");
  for (int b = 0; b < 256; ++b) ASSERT_EQ(file.ReadByte(), b);  // the line end's LF is not among them
  EXPECT_EQ(file.ReadByte(), 26);
  EXPECT_EQ(file.ReadByte(), 26);
  EXPECT_EQ(rig.io.code, 0);
}

TEST_F(TextFileTest, NumberReading) {
  struct Case {
    std::string content;
    std::int32_t number;
    std::uint16_t failure;
    int nextByte;
  } cases[] = {
      {" \t\r\n\r\n  42 rest", 42, 0, ' '},
      {"$ff\r\n", 255, 0, 13},
      {"-17", -17, 0, 26},
      {"12x4 y", 0, 106, ' '},
      {"", 0, 0, 26},
      {"  \x1a 5", 0, 0, 26},
      {std::string(32, '1') + "9 z", 0, 106, '9'},  // only 32 bytes are taken
  };
  for (const auto& c : cases) {
    file.Close();
    rig.io.code = 0;
    OpenOn(c.content, file);
    EXPECT_EQ(file.ReadNumber(), c.number) << c.content;
    EXPECT_EQ(rig.io.Read(), c.failure) << c.content;
    EXPECT_EQ(file.ReadByte(), c.nextByte) << c.content;
  }
}

TEST_F(TextFileTest, PendingFailureGivesFixedResultsAndKeepsThePlace) {
  OpenOn("first\r\n7\r\nthird\r\n", file);
  rig.io.code = 100;
  EXPECT_EQ(file.ReadLine().Str(), "");
  file.SkipLine();
  EXPECT_EQ(file.ReadByte(), 26);
  EXPECT_EQ(file.ReadNumber(), 0);
  EXPECT_TRUE(file.LinesEnded());
  EXPECT_EQ(rig.io.Read(), 100);
  EXPECT_EQ(file.ReadLine().Str(), "first");
  EXPECT_EQ(file.ReadNumber(), 7);
}

TEST_F(TextFileTest, PendingFailureWritesNothingButCloseActs) {
  file.Assign("OUT.TXT");
  file.Create();
  file.WriteLine("kept");
  rig.io.code = 101;
  file.WriteLine("lost");
  file.WriteByte('x');
  file.Close();  // writes out what was taken before the failure
  EXPECT_EQ(rig.io.Read(), 101);
  EXPECT_EQ(rig.dir.Read("OUT.TXT"), "kept\r\n");
}

TEST_F(TextFileTest, OpenCloseAndModeFailures) {
  file.Close();
  EXPECT_EQ(rig.io.Read(), 103);
  EXPECT_EQ(file.ReadByte(), 26);
  EXPECT_EQ(rig.io.Read(), 104);
  file.WriteByte('a');
  EXPECT_EQ(rig.io.Read(), 105);

  file.Assign("MISSING.TXT");
  rig.io.code = 5;
  file.OpenRead();  // a failure replaces the pending one
  EXPECT_EQ(rig.io.Read(), 2);
  file.OpenAppend();
  EXPECT_EQ(rig.io.Read(), 2);

  rig.io.code = 5;
  file.Create();  // a success keeps it
  EXPECT_EQ(rig.io.Read(), 5);
  EXPECT_TRUE(file.IsOpen());
  file.ReadLine();
  EXPECT_EQ(rig.io.Read(), 104);
  file.Close();
  file.OpenRead();
  file.WriteLine("x");
  EXPECT_EQ(rig.io.Read(), 105);
}

TEST_F(TextFileTest, NamesAreCutTo79AndRenamesKeepTheNewName) {
  const std::string name(79, 'n');
  file.Assign(common::ShortText(name + "IGNORED"));
  file.Create();
  file.WriteLine("x");
  file.Close();
  EXPECT_EQ(rig.io.code, 0);
  EXPECT_TRUE(rig.dir.Exists(name));

  file.Rename(common::ShortText(std::string(79, 'm') + "CUT"));
  EXPECT_EQ(rig.io.code, 0);
  EXPECT_TRUE(rig.dir.Exists(std::string(79, 'm')));
  file.OpenRead();
  EXPECT_EQ(file.ReadLine().Str(), "x");
}

TEST_F(TextFileTest, AppendCutsAtByte26AmongTheLast128) {
  rig.dir.Write("A.INI", "[a]\r\n\x1a\x1a junk");
  rig.dir.Write("B.INI", "\x1a" + std::string(200, 'k'));
  for (const char* name : {"A.INI", "B.INI"}) {
    file.Assign(name);
    file.OpenAppend();
    file.WriteLine("x=1");
    file.Close();
  }
  EXPECT_EQ(rig.io.code, 0);
  EXPECT_EQ(rig.dir.Read("A.INI"), "[a]\r\nx=1\r\n");
  EXPECT_EQ(rig.dir.Read("B.INI"), "\x1a" + std::string(200, 'k') + "x=1\r\n");
}

// A file read while the run appends to it (a script whose user script adds
// a line to the script itself) reads as it is after the append: the end mark
// cut and the line added, though the reading had begun before, in a block
// that did not reach them.
TEST_F(TextFileTest, ReadingGoesOnInWhatAnAppendToTheSameFileMade) {
  const std::string longLine(250, 'x');
  rig.dir.Write("SELF.LOG", "one\r\n" + longLine + "\r\n\x1a junk");
  common::TextFile appender(*rig.fs, rig.io);
  OpenOn(rig.dir.Read("SELF.LOG"), file, "SELF.LOG");
  EXPECT_EQ(file.ReadLine().Str(), "one");
  appender.Assign("SELF.LOG");
  appender.OpenAppend();
  appender.WriteLine("two");
  appender.Close();
  EXPECT_EQ(file.ReadLine().Str(), longLine);
  EXPECT_EQ(file.ReadLine().Str(), "two");
  EXPECT_TRUE(file.LinesEnded());
  EXPECT_EQ(rig.io.code, 0);
}

// A file dropped without its close (the end of the process) keeps what a
// 128-byte buffer would have written: the whole records, nothing after.
TEST_F(TextFileTest, DroppedFileKeepsTheWholeRecords) {
  const std::string data = Bytes(100000, 7);
  for (std::size_t size : {std::size_t{127}, std::size_t{300}, data.size()}) {
    {
      common::TextFile dropped(*rig.fs, rig.io);
      dropped.Assign("DROP.BIN");
      dropped.Create();
      for (std::size_t i = 0; i < size; ++i) dropped.WriteByte(static_cast<std::uint8_t>(data[i]));
    }
    EXPECT_EQ(rig.dir.Read("DROP.BIN"), data.substr(0, size - size % 128)) << size;
  }
}

// Transfer must leave on the disk exactly what the byte loop leaves, from
// any reading position and target fill, also past the source's end.
TEST_F(TextFileTest, TransferMatchesTheByteLoop) {
  const std::string pack = "head\r\n" + Bytes(200000, 3);
  rig.dir.Write("PACK.BIN", pack);
  struct Case {
    int readFirst;      // bytes taken by ReadByte first (-1: one ReadLine)
    int writtenBefore;  // bytes in the target before
    std::int32_t count;
    bool close;
  } cases[] = {
      {0, 0, 200006, true},  {-1, 0, 150000, true}, {5, 3, 70000, true},  {130, 100, 1000, true},
      {0, 0, 250000, true},  {-1, 77, 199999, false}, {3, 0, 100, false}, {0, 0, 0, true},
      {100, 5, -3, true},
  };
  for (const auto& c : cases) {
    std::string results[2];
    for (int fast = 0; fast < 2; ++fast) {
      {
        common::TextFile from(*rig.fs, rig.io), to(*rig.fs, rig.io);
        from.Assign("PACK.BIN");
        from.OpenRead();
        if (c.readFirst < 0) from.ReadLine();
        for (int i = 0; i < c.readFirst; ++i) from.ReadByte();
        to.Assign("OUT.BIN");
        to.Create();
        for (int i = 0; i < c.writtenBefore; ++i) to.WriteByte('w');
        if (fast) {
          common::TextFile::Transfer(from, to, c.count);
        } else {
          for (std::int32_t i = 0; i < c.count; ++i) to.WriteByte(from.ReadByte());
        }
        to.WriteByte('!');  // the source's place after the copy
        to.WriteByte(from.ReadByte());
        if (c.close) to.Close();
      }
      EXPECT_EQ(rig.io.Read(), 0);
      results[fast] = rig.dir.Read("OUT.BIN");
    }
    EXPECT_TRUE(results[0] == results[1]) << c.readFirst << " " << c.writtenBefore << " " << c.count << " sizes "
                                          << results[0].size() << " " << results[1].size();
  }
}

// A long copy serves the machine (its picture and signals) between its
// pieces, whether the kernel copies or a buffer does (the pack's bytes
// starting elsewhere in a page than the file's), and the bytes arrive as
// they were.
TEST_F(TextFileTest, TransferServesTheMachineBetweenPieces) {
  struct Counter final : platform::ConsoleDevice {
    int serves = 0;
    void ConsoleWrite(const std::uint8_t*, std::size_t) override {}
    std::size_t ConsoleRead(std::uint8_t*, std::size_t) override { return 0; }
    void ServeWhileBusy() override { ++serves; }
  } counter;
  rig.fs->AttachConsole(&counter);
  constexpr std::size_t kPieces = 4;
  const std::string pack = Bytes(kPieces * common::text_file_blocks::kCopyPiece + 1000, 5);
  rig.dir.Write("PACK.BIN", pack);
  for (const int skipped : {0, 1}) {
    counter.serves = 0;
    common::TextFile from(*rig.fs, rig.io), to(*rig.fs, rig.io);
    from.Assign("PACK.BIN");
    from.OpenRead();
    for (int i = 0; i < skipped; ++i) from.ReadByte();
    to.Assign("OUT.BIN");
    to.Create();
    common::TextFile::Transfer(from, to, static_cast<std::int32_t>(pack.size()) - skipped);
    to.Close();
    EXPECT_EQ(rig.io.Read(), 0);
    EXPECT_GE(counter.serves, static_cast<int>(kPieces) - 1) << skipped;
    EXPECT_TRUE(rig.dir.Read("OUT.BIN") == pack.substr(static_cast<std::size_t>(skipped))) << skipped;
  }
}

TEST_F(TextFileTest, TransferDoesNothingOnceAFailureIsPending) {
  rig.dir.Write("PACK.BIN", "abcdef");
  common::TextFile from(*rig.fs, rig.io), to(*rig.fs, rig.io);
  to.Assign("OUT.BIN");
  to.Create();
  common::TextFile::Transfer(from, to, 4);  // the source is not open
  EXPECT_EQ(rig.io.Read(), 104);
  from.Assign("PACK.BIN");
  from.OpenRead();
  rig.io.code = 100;
  common::TextFile::Transfer(from, to, 4);
  EXPECT_EQ(rig.io.Read(), 100);
  EXPECT_EQ(from.ReadByte(), 'a');
  to.Close();
  EXPECT_EQ(rig.dir.Read("OUT.BIN"), "");
}

}  // namespace
