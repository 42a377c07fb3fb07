// The file transfer in whole runs: the bar's accounting, the pack's bytes,
// the size tokens, and every way the section can fail.

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/installer/installer_fixture.h"

using installer_test::BarCells;
using installer_test::Message;
using test_support::ScriptLines;
using Lines = std::vector<std::string>;

namespace {

constexpr const char* kComplete = "Installation complete !";
constexpr const char* kCannotWrite = "Can't write to disk !";

Lines File(const std::string& name, long size) { return {name, std::to_string(size)}; }
Lines Dir(const std::string& name) { return {"create dir", name}; }
Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
// An entry whose file cannot be created: the run stops there and the bar
// keeps what the entries before it drew.
const Lines kFailingEntry = File("nodir\\x", 1);

// A package on drive C: with the given install-script entries.
void WritePackage(const test_support::TempDir& drive, const Lines& entries, const std::string& info,
                  const std::string& pack) {
  Lines lines = {"[install info]", "datafile=setup.pak", info, "[install info end]", "[installscript]"};
  lines.insert(lines.end(), entries.begin(), entries.end());
  lines.insert(lines.end(), {"[installscript end]", "[userscript begin]", "[userscript end]"});
  drive.Write("vlinstal.log", ScriptLines(lines));
  drive.Write("setup.pak", pack);
}

test_support::RunOutcome Install(const test_support::TempDir& drive, const std::string& typed = "C:\\APP") {
  return test_support::RunWhole("C=" + drive.Path(), drive.Path(), typed + "\r");
}

std::string Bytes(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>(i * 7 % 251));
  return bytes;
}

TEST(TransferFiles, BarAccountingOneMarkStepPerEntry) {
  const struct {
    const char* name;
    const char* total;
    Lines entries;
    int cells;
  } cases[] = {
      {"first of 30000 x 3", "totalbytes=90000", Join({File("a", 30000)}), 17},
      {"second of 30000 x 3", "totalbytes=90000", Join({File("a", 30000), File("b", 30000)}), 33},
      {"third draws nothing", "totalbytes=90000", Join({File("a", 30000), File("b", 30000), File("c", 30000)}), 33},
      {"200000 then four dirs", "totalbytes=400000",
       Join({File("a", 200000), Dir("d1"), Dir("d2"), Dir("d3"), Dir("d4")}), 25},
      // The mark has reached 200000 through the directory entries, so 250000
      // is not above it and the bar stays at 25.
      {"dirs move the mark", "totalbytes=400000",
       Join({File("a", 200000), Dir("d1"), Dir("d2"), Dir("d3"), Dir("d4"), File("b", 1), File("c", 49999)}), 25},
      // Without directory entries the mark lags at 100000 and 250000 redraws.
      {"the mark lags a large file", "totalbytes=400000", Join({File("a", 200000), File("b", 1), File("c", 49999)}),
       31},
      // ProgressBar(TotalBytes, 1) before each copy: half of a total of 2.
      {"the call before the copy", "totalbytes=2", Join({File("a", 0)}), 25},
      {"no totalbytes", "", Join({File("a", 10)}), 50},
      {"no totalbytes, before the copy", "", Join({File("a", 0)}), 50},
      {"total below the bytes", "totalbytes=100", Join({File("a", 200)}), 50},
      {"negative total", "totalbytes=-10", Join({File("a", 200)}), 0},
  };
  for (const auto& c : cases) {
    test_support::TempDir drive;
    WritePackage(drive, Join({c.entries, kFailingEntry}), c.total, Bytes(400000));
    const auto outcome = Install(drive);
    EXPECT_EQ(Message(outcome.video), kCannotWrite) << c.name;
    EXPECT_TRUE(installer_test::ProgressFrameShown(outcome.video)) << c.name;
    EXPECT_EQ(BarCells(outcome.video), c.cells) << c.name;
  }
}

TEST(TransferFiles, FrameWaitsForTheFirstFile) {
  test_support::TempDir drive;
  WritePackage(drive, Join({Dir("d"), kFailingEntry}), "totalbytes=10", "");
  const auto outcome = Install(drive);
  EXPECT_EQ(Message(outcome.video), kCannotWrite);
  EXPECT_FALSE(installer_test::ProgressFrameShown(outcome.video));
  EXPECT_TRUE(drive.IsDir("APP/d"));
}

TEST(TransferFiles, EndCallFillsTheBar) {
  const struct {
    const char* name;
    const char* total;
    Lines entries;
  } cases[] = {
      {"empty section", "totalbytes=1000000", {}},
      {"30000 x 3", "totalbytes=90000", Join({File("a", 30000), File("b", 30000), File("c", 30000)})},
      {"negative total", "totalbytes=-10", Join({File("a", 200)})},
  };
  for (const auto& c : cases) {
    test_support::TempDir drive;
    WritePackage(drive, c.entries, c.total, Bytes(90000));
    const auto outcome = Install(drive);
    EXPECT_EQ(outcome.exitCode, 0) << c.name;
    EXPECT_EQ(Message(outcome.video), kComplete) << c.name;
    EXPECT_EQ(BarCells(outcome.video), 50) << c.name;
  }
}

TEST(TransferFiles, PackBytesCopiedExactly) {
  std::string data;
  for (int round = 0; round < 40; ++round)
    for (int value = 0; value < 256; ++value) data.push_back(static_cast<char>(value));
  data += "\r\n\x1a\r\x1a\n";  // line ends and end marks are data like any other byte
  const auto size = static_cast<long>(data.size());
  const std::string tenShort = data.substr(0, data.size() - 6);
  const struct {
    const char* name;
    std::string pack;
    std::string a, b;
    int exitCode;
  } cases[] = {
      {"exact", data + "tail", data, "tail", 0},
      {"longer pack", data + "tail and more", data, "tail", 0},
      // Each byte past the pack's end is written as byte 26, and the screen
      // says nothing of it; the exit code tells a calling script.
      {"10 bytes short", tenShort, tenShort + std::string(6, '\x1a'), std::string(4, '\x1a'), 8},
      {"short by the last file", data, data, std::string(4, '\x1a'), 8},
  };
  for (const auto& c : cases) {
    test_support::TempDir drive;
    WritePackage(drive, Join({Dir("sub"), File("sub\\a.bin", size), File("b", 4), File("empty", 0)}), "", c.pack);
    const auto outcome = Install(drive);
    EXPECT_EQ(Message(outcome.video), kComplete) << c.name;
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(drive.Read("APP/sub/a.bin"), c.a) << c.name;
    EXPECT_EQ(drive.Read("APP/b"), c.b) << c.name;
    EXPECT_TRUE(drive.Exists("APP/empty")) << c.name;
  }
}

TEST(TransferFiles, SizeTokens) {
  const std::string pack = Bytes(1030);
  const struct {
    const char* name;
    Lines sizeLines;
    std::size_t size;
  } cases[] = {
      {"hex", {"$400"}, 1024},
      {"after blank lines", {"", "", " \t 1024"}, 1024},
      {"text after the token", {"1024 bytes"}, 1024},
      {"zero", {"0"}, 0},
      {"negative", {"-1024"}, 0},
  };
  for (const auto& c : cases) {
    test_support::TempDir drive;
    drive.Write("APP/a", "an older file of that name");
    Lines entries = {"a"};
    entries.insert(entries.end(), c.sizeLines.begin(), c.sizeLines.end());
    entries.insert(entries.end(), {"b", "2"});
    WritePackage(drive, entries, "", pack);
    const auto outcome = Install(drive);
    EXPECT_EQ(Message(outcome.video), kComplete) << c.name;
    EXPECT_EQ(drive.Read("APP/a"), pack.substr(0, c.size)) << c.name;
    // The next file's bytes start right after the ones taken.
    EXPECT_EQ(drive.Read("APP/b"), pack.substr(c.size, 2)) << c.name;
  }
}

TEST(TransferFiles, FailuresStopWithCannotWrite) {
  const struct {
    const char* name;
    Lines entries;
    const char* listing;  // of APP afterwards
  } cases[] = {
      {"not a number", Join({File("ok", 1), {"a", "12x"}, File("b", 1)}), "APP/\nAPP/a\nAPP/ok\n"},
      {"missing subdirectory", Join({File("bin\\tool.exe", 1)}), "APP/\n"},
      {"end line with a trailing space", {"[installscript end] "}, "APP/\nAPP/[installscript end] \n"},
      {"empty line as an entry", Join({File("ok", 1), {""}, File("b", 1)}), "APP/\nAPP/ok\n"},
      {"directory colliding with a file", Join({File("f", 1), Dir("f"), File("b", 1)}), "APP/\nAPP/f\n"},
      {"directory above missing", Join({Dir("x\\y"), File("b", 1)}), "APP/\n"},
  };
  for (const auto& c : cases) {
    test_support::TempDir drive;
    WritePackage(drive, c.entries, "", "0123456789");
    const auto outcome = Install(drive);
    EXPECT_EQ(outcome.exitCode, 7) << c.name;
    EXPECT_EQ(Message(outcome.video), kCannotWrite) << c.name;
    std::string listing;
    for (std::string rest = drive.Listing(); !rest.empty();) {
      const std::string line = rest.substr(0, rest.find('\n') + 1);
      rest.erase(0, line.size());
      if (line.starts_with("APP/")) listing += line;
    }
    EXPECT_EQ(listing, c.listing) << c.name;
  }
}

// The size's failure is seen only after the file was created: an older file
// of that name is emptied, and nothing of the pack goes into it.
TEST(TransferFiles, NonNumericSizeLeavesAnEmptyFile) {
  for (const char* size : {"12x", "$", "+", "2147483648"}) {
    test_support::TempDir drive;
    drive.Write("APP/a", "an older file of that name");
    WritePackage(drive, Join({{"a", size}, File("b", 1)}), "", "0123456789");
    const auto outcome = Install(drive);
    EXPECT_EQ(Message(outcome.video), kCannotWrite) << size;
    EXPECT_TRUE(drive.Exists("APP/a")) << size;
    EXPECT_EQ(drive.Read("APP/a"), "") << size;
    EXPECT_FALSE(drive.Exists("APP/b")) << size;
  }
}

TEST(TransferFiles, ScriptEndingInsideTheSection) {
  for (const std::string& tail : {std::string("a\r\n1\r\n"), std::string("a\r\n1\r\n\x1a[installscript end]\r\n")}) {
    test_support::TempDir drive;
    drive.Write("vlinstal.log", ScriptLines({"[install info]", "datafile=setup.pak", "[install info end]", "[installscript]"}) + tail);
    drive.Write("setup.pak", "0123");
    const auto outcome = Install(drive);
    EXPECT_EQ(Message(outcome.video), kCannotWrite);
    EXPECT_EQ(drive.Read("APP/a"), "0");
  }
}

TEST(TransferFiles, NoSectionIsCorrupt) {
  test_support::TempDir drive;
  drive.Write("vlinstal.log", ScriptLines({"[install info]", "datafile=setup.pak", "[install info end]", "create dir"}));
  drive.Write("setup.pak", "");
  EXPECT_EQ(Message(Install(drive).video), "Log-file corrupt !");
}

// On a reinstallation a directory that is there, in any spelling, counts as
// made; the files are written again.
TEST(TransferFiles, ExistingDirectoriesCountAsMade) {
  test_support::TempDir drive;
  drive.Write("APP/bin/t", "older");
  WritePackage(drive, Join({Dir("BIN"), File("bin\\t", 2), Dir("bin"), File("BIN\\u", 2)}), "", "0123");
  EXPECT_EQ(Message(Install(drive).video), kComplete);
  EXPECT_EQ(drive.Read("APP/bin/t"), "01");
  EXPECT_EQ(drive.Read("APP/bin/u"), "23");
  EXPECT_FALSE(drive.Exists("APP/BIN"));
}

// A directory's DOS path may be longer than a current directory can be (127
// characters): a relative destination below a deep current directory. Made
// once, it is still found the second time.
TEST(TransferFiles, DeepExistingDirectoryCountsAsMade) {
  test_support::TempDir drive;
  const std::string deep = std::string(60, 'a') + "/" + std::string(58, 'b');  // C:\aaa...\bbb... is 122
  drive.MakeDirs(deep);
  drive.Write(deep + "/vlinstal.log",
              ScriptLines({"[install info]", "datafile=setup.pak", "[install info end]", "[installscript]", "create dir",
                           "bin", "create dir", "bin", "bin\\x", "1", "[installscript end]"}));
  drive.Write(deep + "/setup.pak", "x");
  const auto outcome = test_support::RunWhole("C=" + drive.Path(), drive / deep, "APP\r");
  EXPECT_EQ(Message(outcome.video), kComplete);
  EXPECT_EQ(drive.Read(deep + "/APP/bin/x"), "x");
}

// Only a drive root goes without a separator: a typed APP or C:A must not
// glue the names onto the folder's own name.
TEST(TransferFiles, SeparatorBetweenDestinationAndNames) {
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {{"C:\\", "readme.txt"}, {"C:/", "readme.txt"}, {"APP", "APP/readme.txt"},
               {"C:A", "A/readme.txt"}, {"", "readme.txt"}, {"C:\\APPS", "APPS/readme.txt"}};
  for (const auto& c : cases) {
    test_support::TempDir drive;
    WritePackage(drive, Join({File("readme.txt", 2)}), "", "hi");
    EXPECT_EQ(Message(Install(drive, c.typed).video), kComplete) << c.typed;
    EXPECT_EQ(drive.Read(c.written), "hi") << c.typed;
  }
}

// Installing into the package's own folder must not overwrite the script or
// the pack while they are being read, in any spelling.
TEST(TransferFiles, NeverOverwritesThePackage) {
  for (const char* target : {"setup.pak", "VLINSTAL.LOG", "Setup.Pak"}) {
    test_support::TempDir drive;
    WritePackage(drive, Join({File(target, 4)}), "", "0123");
    const std::string script = drive.Read("vlinstal.log");
    const auto outcome = Install(drive, "C:\\");
    EXPECT_EQ(Message(outcome.video), kCannotWrite) << target;
    EXPECT_EQ(drive.Read("vlinstal.log"), script) << target;
    EXPECT_EQ(drive.Read("setup.pak"), "0123") << target;
  }
}

// The same host file is refused under any other name too: a second drive
// letter over the package's folder, or a hard link beside it.
TEST(TransferFiles, NeverOverwritesThePackageUnderAnotherName) {
  const struct {
    const char* name;
    const char* target;
    const char* typed;
  } cases[] = {{"another drive letter", "setup.pak", "D:\\"}, {"a hard link", "copy.pak", "C:\\APP"}};
  for (const auto& c : cases) {
    test_support::TempDir drive;
    WritePackage(drive, Join({File(c.target, 4)}), "", "0123");
    drive.MakeDirs("APP");
    ASSERT_EQ(link((drive / "setup.pak").c_str(), (drive / "APP/copy.pak").c_str()), 0);
    const auto outcome =
        test_support::RunWhole("C=" + drive.Path() + ";D=" + drive.Path(), drive.Path(), std::string(c.typed) + "\r");
    EXPECT_EQ(Message(outcome.video), kCannotWrite) << c.name;
    EXPECT_EQ(drive.Read("setup.pak"), "0123") << c.name;
  }
}

}  // namespace
