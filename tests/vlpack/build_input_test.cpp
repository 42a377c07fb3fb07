// vlpack build on inputs that cannot be read, or that never end: one line
// naming the file and the reason, exit 1, and nothing written.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/vlpack/vlpack_tool.h"

namespace {

using test_support::TempDir;
using vlpack_test::ShellQuoted;

struct BadScript {
  const char* name;
  std::string file;     // "DIR" stands for a folder of the test
  std::string content;  // written to the file when not empty
  const char* message;  // the line on standard error holds it
};

void PrintTo(const BadScript& bad, std::ostream* out) { *out << bad.name; }

class VlpackBuildUserScript : public testing::TestWithParam<BadScript> {};

// The command runs under a time limit, so that a reading that never ends
// fails the test instead of hanging it.
TEST_P(VlpackBuildUserScript, IsRefusedInOneLineNamingTheFileAndTheReason) {
  TempDir src, out, io;
  src.Write("a.txt", "a");
  std::string file = GetParam().file;
  if (file == "DIR") {
    file = io / "commands";
    io.MakeDirs("commands");
  } else if (file == "FILE") {
    file = io / "commands.txt";
    io.Write("commands.txt", GetParam().content);
  }
  const std::string command = "timeout -s KILL 20 " + ShellQuoted(vlpack_test::VlpackPath()) + " build " +
                              ShellQuoted(src.Path()) + " " + ShellQuoted(out.Path()) + " --title T --user-script " +
                              ShellQuoted(file);
  const auto run = vlpack_test::RunShell(io, io.Path(), command);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
  EXPECT_EQ(out.Listing(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, VlpackBuildUserScript,
    testing::Values(
        BadScript{"Folder", "DIR", "", "cannot be read: Is a directory"},
        BadScript{"ReadError", "/proc/self/mem", "", "cannot be read: Input/output error"},
        BadScript{"Missing", "/nonexistent/commands.txt", "", "cannot be read: No such file or directory"},
        BadScript{"EndlessZeros", "/dev/zero", "", "line 1: the line holds a control character"},
        BadScript{"LongLine", "FILE", "move:a,b;\n" + std::string(256, 'x') + "\n",
                  "line 2: the line is longer than the 255 characters"},
        BadScript{"EndlessLine", "FILE", std::string(1 << 20, 'x'), "line 1: the line is longer than the 255"},
        BadScript{"BinaryAfterText", "FILE", "move:a,b;\r\n\x7f" + std::string(1 << 16, '\0'),
                  "line 2: the line holds a control character"},
        BadScript{"TooManyLines", "FILE", [] {
                    std::string text;
                    while (text.size() <= (1U << 20)) text += "addini:C:\\A.INI,k=v;\n";
                    return text;
                  }(),
                  "more than 1048576 bytes"}),
    [](const testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

// A source file whose reading fails: /proc/self/mem shown at a name of the
// tree, through a bind mount that the test undoes.
TEST(VlpackBuildSource, AFileThatCannotBeReadIsOneLineWithTheReason) {
  TempDir src, out, io;
  src.Write("a.txt", "a");
  src.Write("mem", "");
  if (geteuid() != 0) GTEST_SKIP() << "bind mounts need root";
  if (mount("/proc/self/mem", (src / "mem").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "bind mount refused: " << std::strerror(errno);
  const auto run = vlpack_test::Vlpack(io, {"build", src.Path(), out.Path(), "--title", "T"});
  umount2((src / "mem").c_str(), MNT_DETACH);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("mem\": cannot be read: "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_EQ(out.Listing(), "");
}

}  // namespace
