// vlpack build and the symbolic links of a source tree: refused, or with
// --dereference followed to what they lead to; and a tree that changes
// between the scan and the packing, which must never pack what the scan did
// not see.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/vlpack/vlpack_tool.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using vlpack_test::Lines;
using vlpack_test::Vlpack;

// With --dereference a link to a file packs the file's bytes under the
// link's name, a link to a folder packs the folder's tree, wherever they
// lie; --exclude sees the names the package will hold.
TEST(VlpackBuildDereference, PacksWhatTheLinksLeadTo) {
  TempDir src, elsewhere, drive, io;
  src.Write("a.txt", "inside");
  fs::create_symlink("a.txt", src / "same.txt");
  elsewhere.Write("o.txt", "outside");
  elsewhere.Write("folder/x.txt", "x");
  elsewhere.Write("folder/sub/y.txt", "yy");
  elsewhere.Write("folder/cache/z.tmp", "left out");
  fs::create_symlink(elsewhere / "o.txt", src / "other.txt");
  fs::create_symlink(elsewhere / "folder", src / "docs");
  const std::string package = drive / "pkg";
  const auto built = Vlpack(io, {"build", src.Path(), package, "--title", "T", "--dereference", "--exclude",
                                 "docs/cache"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_EQ(vlpack_test::Slurp(package + "/vlinstal.log"),
            Lines({"[install info]", "installtitle=T", "datafile=setup.pak", "totalbytes=22", "[install info end]",
                   "[installscript]", "create dir", "docs", "create dir", "docs\\sub", "a.txt", "6", "other.txt", "7",
                   "same.txt", "6", "docs\\x.txt", "1", "docs\\sub\\y.txt", "2", "[installscript end]",
                   "[userscript begin]", "[userscript end]"}));
  const auto installed = vlpack_test::Install(io, "C=" + drive.Path(), package, "C:\\DEST");
  ASSERT_EQ(installed.exitCode, 0) << installed.out;
  EXPECT_EQ(drive.Read("DEST/same.txt"), "inside");
  EXPECT_EQ(drive.Read("DEST/other.txt"), "outside");
  EXPECT_EQ(drive.Read("DEST/docs/sub/y.txt"), "yy");
  EXPECT_FALSE(drive.Exists("DEST/docs/cache"));
}

// Links that lead nowhere, round in a loop, or back into a folder they lie
// in are refused by name, as is a link without --dereference (naming it).
TEST(VlpackBuildDereference, RefusesLinksThatLeadNowhereOrRoundInALoop) {
  const struct {
    const char* name;
    std::function<void(const TempDir&)> make;
    bool dereference;
    const char* message;
  } cases[] = {
      {"without --dereference", [](const TempDir& d) { fs::create_symlink("a.txt", d / "link"); }, false,
       "\"link\": a symbolic link; --dereference packs what it leads to"},
      {"leading nowhere", [](const TempDir& d) { fs::create_symlink("gone", d / "link"); }, true,
       "\"link\": a symbolic link that leads nowhere"},
      {"a loop of links", [](const TempDir& d) { fs::create_symlink("link", d / "link"); }, true,
       "\"link\": a symbolic link that leads round in a loop of links"},
      {"back to its folder", [](const TempDir& d) { fs::create_symlink("..", d / "sub/up"); }, true,
       "\"sub/up\": a symbolic link back to a folder it lies in, which would hold itself for ever"},
      {"to the root", [](const TempDir& d) { fs::create_symlink(d.Path(), d / "sub/deeper/root"); }, true,
       "\"sub/deeper/root\": a symbolic link back to a folder it lies in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir src, out, io;
    src.Write("a.txt", "a");
    src.MakeDirs("sub/deeper");
    c.make(src);
    std::vector<std::string> args = {"build", src.Path(), out.Path(), "--title", "T"};
    if (c.dereference) args.emplace_back("--dereference");
    std::string command = vlpack_test::ShellQuoted(vlpack_test::VlpackPath());
    for (const std::string& arg : args) command += " " + vlpack_test::ShellQuoted(arg);
    const auto run = vlpack_test::RunShell(io, io.Path(), "timeout -s KILL 20 " + command);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(out.Listing(), "");
  }
}

// The build stopped after the first file's bytes (the tests' own fault
// hook, which stops it after each file's), the tree changed, the build
// continued: bounded in time, so that a
// build that blocks fails instead of hanging.
int BuildChangedMidway(const std::vector<std::string>& args, const std::function<void()>& change, std::string& err,
                       const TempDir& io) {
  const pid_t child = fork();
  if (child == 0) {
    const int errFd = ::open((io / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(errFd, 2);
    setenv("VLPACK_TEST_FAULT", "writing:STOP", 1);
    std::vector<const char*> argv = {"vlpack"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    execv(test_support::FaultyVlpackBinary().c_str(), const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status)) return -1;
  change();
  kill(child, SIGCONT);
  for (int waited = 0; waited < 200; ++waited) {
    if (waitpid(child, &status, WNOHANG | WUNTRACED) == child) {
      if (WIFSTOPPED(status)) {  // after a later file's bytes: on with it
        kill(child, SIGCONT);
        continue;
      }
      err = io.Read("stderr");
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -2;  // it hung
}

// Each file is opened without following a link and must still be the
// regular file of the size the scan saw; with --dereference, the scanned
// target. Anything else is refused by name, and the earlier package stays.
TEST(VlpackBuildSource, AFileChangedAfterTheScanIsRefusedNotFollowed) {
  const struct {
    const char* name;
    bool dereference;
    std::function<void(const TempDir& src, const TempDir& elsewhere)> change;
    const char* message;
  } cases[] = {
      {"swapped for a link", false,
       [](const TempDir& src, const TempDir& elsewhere) {
         fs::remove(src / "b.txt");
         fs::create_symlink(elsewhere / "secret", src / "b.txt");
       },
       "b.txt\": is no longer the regular file of 4 bytes that the build found"},
      {"swapped for a FIFO", false,
       [](const TempDir& src, const TempDir& /*elsewhere*/) {
         fs::remove(src / "b.txt");
         mkfifo((src / "b.txt").c_str(), 0644);
       },
       "b.txt\": is no longer the regular file of 4 bytes that the build found"},
      {"grown", false, [](const TempDir& src, const TempDir& /*elsewhere*/) { src.Write("b.txt", "bbbbb"); },
       "b.txt\": is no longer the regular file of 4 bytes that the build found"},
      {"its link's target swapped", true,
       [](const TempDir& /*src*/, const TempDir& elsewhere) {
         fs::remove(elsewhere / "target");
         fs::create_symlink(elsewhere / "secret", elsewhere / "target");
       },
       "target\": is no longer the regular file of 4 bytes that the build found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir src, elsewhere, out, io;
    src.Write("a.txt", "first");
    elsewhere.Write("secret", "not for the package");
    elsewhere.Write("target", "bbbb");
    if (c.dereference) fs::create_symlink(elsewhere / "target", src / "b.txt");
    else src.Write("b.txt", "bbbb");
    std::vector<std::string> args = {"build", src.Path(), out.Path(), "--title", "T"};
    if (c.dereference) args.emplace_back("--dereference");
    std::string err;
    const int exitCode = BuildChangedMidway(args, [&] { c.change(src, elsewhere); }, err, io);
    EXPECT_EQ(exitCode, 1) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(out.Listing(), "");
  }
}

}  // namespace
