// A rebuild over an earlier package that fails, is killed or is stopped by a
// signal at any step: the folder then holds the earlier package, the new
// one, or one that the installer refuses; never a script beside a pack that
// is not its own, and no temporary file after a failure or a signal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/installer/fault_support.h"
#include "tests/support/temp_dir.h"
#include "tests/vlpack/vlpack_tool.h"

namespace {

using test_support::TempDir;
using vlpack_test::ShellQuoted;

struct Package {
  std::string script;
  std::string pack;
  bool operator==(const Package&) const = default;
};

Package Read(const TempDir& folder) {
  return {folder.Exists("vlinstal.log") ? folder.Read("vlinstal.log") : "", folder.Read("setup.pak")};
}

// An earlier package of one tree in out, and the new package of another
// tree built aside; the two differ in every size, so a mix shows.
class Rebuild : public testing::Test {
 protected:
  void SetUp() override {
    oldSrc.Write("a.txt", "first");
    newSrc.Write("a.txt", "second!!");
    newSrc.Write("b/c.txt", "more");
    ASSERT_EQ(vlpack_test::Vlpack(io, {"build", oldSrc.Path(), out.Path(), "--title", "T"}).exitCode, 0);
    ASSERT_EQ(vlpack_test::Vlpack(io, {"build", newSrc.Path(), reference.Path(), "--title", "T"}).exitCode, 0);
    oldPackage = Read(out);
    newPackage = Read(reference);
  }

  vlpack_test::ToolRun BuildWithFault(const std::string& fault) {
    const std::string command = "VLPACK_TEST_FAULT=" + ShellQuoted(fault) + " " +
                                ShellQuoted(test_support::FaultyVlpackBinary()) + " build " + ShellQuoted(newSrc.Path()) + " " +
                                ShellQuoted(out.Path()) + " --title T";
    return vlpack_test::RunShell(io, io.Path(), command);
  }

  // The folder as the installer finds it: which tree it installs, or its
  // refusal.
  std::string Installed() {
    TempDir drive;
    std::filesystem::copy(out.Path(), drive / "pkg");
    const auto run = vlpack_test::Install(io, "C=" + drive.Path(), drive / "pkg", "C:\\DEST");
    if (run.out.find("Log-file not found !") != std::string::npos) return "refused";
    if (run.out.find("Installation complete !") == std::string::npos) return "failed: " + run.out;
    if (!drive.Exists("DEST/b") && drive.Read("DEST/a.txt") == "first") return "old";
    if (drive.Read("DEST/a.txt") == "second!!" && drive.Read("DEST/b/c.txt") == "more") return "new";
    return "mixed: " + drive.Listing();
  }

  TempDir oldSrc, newSrc, out, reference, io;
  Package oldPackage, newPackage;
};

// An immutable file (chattr +i) that is made mutable again when the test
// ends, so that its folder can be removed.
class Immutable {
 public:
  explicit Immutable(const std::string& path) : path_(path) { set_ = Flag(true); }
  ~Immutable() {
    if (set_) Flag(false);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool Set() const { return set_; }

 private:
  bool Flag(bool on) {
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) close(fd);
    return done;
  }
  std::string path_;
  bool set_ = false;
};

// The host refuses to touch the earlier script: the earlier package stays
// whole and installs as it did.
TEST_F(Rebuild, AScriptThatCannotBeReplacedKeepsTheEarlierPackage) {
  const Immutable locked(out / "vlinstal.log");
  if (!locked.Set()) GTEST_SKIP() << "the file system here has no immutable files";
  const auto run = BuildWithFault("");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Operation not permitted"), std::string::npos) << run.err;
  EXPECT_EQ(Installed(), "old");
  EXPECT_EQ(out.Read("setup.pak"), oldPackage.pack);
}

const std::vector<std::string> kSteps = {"script-away", "pack-away", "pack-in", "script-in"};

TEST_F(Rebuild, AFailureAtAnyStepLeavesTheEarlierPackageAndNoTemporaryFile) {
  for (const std::string& step : kSteps) {
    const auto run = BuildWithFault(step + ":fail");
    EXPECT_EQ(run.exitCode, 1) << step;
    EXPECT_NE(run.err.find("Input/output error"), std::string::npos) << step << ": " << run.err;
    EXPECT_EQ(out.Listing(), "setup.pak\nvlinstal.log\n") << step;
    EXPECT_TRUE(Read(out) == oldPackage) << step;
    EXPECT_EQ(Installed(), "old") << step;
  }
}

// The earlier pack cannot be put back after the new one came in: the
// earlier script stays aside too, under the name the message gives, and
// the installer refuses the folder.
TEST_F(Rebuild, AnUndoThatFailsKeepsTheEarlierFilesAsideAndTheFolderRefused) {
  const auto run = BuildWithFault("script-in:fail,pack-back:fail");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("the earlier pack cannot be put back"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the earlier vlinstal.log cannot be put back"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the installer refuses the folder"), std::string::npos) << run.err;
  EXPECT_EQ(Installed(), "refused");
  std::vector<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(out.Path()))
    if (entry.path().extension() == ".part") kept.push_back(vlpack_test::Slurp(entry.path().string()));
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> earlier = {oldPackage.script, oldPackage.pack};
  std::sort(earlier.begin(), earlier.end());
  EXPECT_EQ(kept, earlier);
}

// Whatever fails unforeseen ends as one line and exit code 1, with the
// temporary files removed on the way out.
TEST_F(Rebuild, AnUnforeseenFailureIsOneLineAndLeavesNoTemporaryFile) {
  const auto run = BuildWithFault("writing:throw");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "vlpack: a test's fault at writing\n");
  EXPECT_EQ(out.Listing(), "setup.pak\nvlinstal.log\n");
  EXPECT_TRUE(Read(out) == oldPackage);
}

// A kill -9 leaves what it leaves; each state is a whole package or none.
TEST_F(Rebuild, AKillAtAnyStepLeavesTheOldPackageTheNewOneOrARefusal) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"writing", "old"},  {"script-away", "old"},  {"pack-away", "refused"},
      {"pack-in", "refused"}, {"script-in", "refused"}, {"done", "new"}};
  for (const auto& [step, state] : expected) {
    const auto run = BuildWithFault(step + ":KILL");
    EXPECT_EQ(run.exitCode, 128 + SIGKILL) << step;
    EXPECT_EQ(Installed(), state) << step;
    if (state == "old") {
      EXPECT_TRUE(Read(out) == oldPackage) << step;
    } else if (state == "new") {
      EXPECT_TRUE(Read(out) == newPackage) << step;
    }
    // The next build starts from what the kill left, and mends it.
    ASSERT_EQ(vlpack_test::Vlpack(io, {"build", oldSrc.Path(), out.Path(), "--title", "T"}).exitCode, 0);
    for (const auto& entry : std::filesystem::directory_iterator(out.Path()))
      if (entry.path().extension() == ".part") std::filesystem::remove(entry.path());
  }
}

// An earlier package in capitals (a DOS copy): the installer finds its
// files in any case, so every spelling of the script's and the pack's
// names is the earlier package's, moved aside before the new pack comes
// in, and gone once the new package is whole.
TEST_F(Rebuild, AnEarlierPackageSpelledInCapitalsIsMovedAsideAsWell) {
  const auto capitalise = [&] {
    std::filesystem::rename(out / "vlinstal.log", out / "VLINSTAL.LOG");
    std::filesystem::rename(out / "setup.pak", out / "SETUP.PAK");
  };
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"writing", "old"},  {"script-away", "old"},  {"pack-away", "refused"},
      {"pack-in", "refused"}, {"script-in", "refused"}, {"done", "new"}};
  for (const auto& [step, state] : expected) {
    capitalise();
    const auto run = BuildWithFault(step + ":KILL");
    EXPECT_EQ(run.exitCode, 128 + SIGKILL) << step;
    EXPECT_EQ(Installed(), state) << step;
    ASSERT_EQ(vlpack_test::Vlpack(io, {"build", oldSrc.Path(), out.Path(), "--title", "T"}).exitCode, 0);
    for (const auto& entry : std::filesystem::directory_iterator(out.Path()))
      if (entry.path().extension() == ".part") std::filesystem::remove(entry.path());
  }
  capitalise();
  out.Write("Vlinstal.Log", "a third spelling");
  const auto run = BuildWithFault("");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("replacing the earlier package"), std::string::npos) << run.out;
  EXPECT_EQ(out.Listing(), "setup.pak\nvlinstal.log\n");
  EXPECT_TRUE(Read(out) == newPackage);
  // A failure puts every spelling back as it was.
  capitalise();
  out.Write("Vlinstal.Log", "a third spelling");
  const auto failed = BuildWithFault("script-in:fail");
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(out.Listing(), "SETUP.PAK\nVLINSTAL.LOG\nVlinstal.Log\n");
  EXPECT_EQ(out.Read("VLINSTAL.LOG"), newPackage.script);
  EXPECT_EQ(out.Read("SETUP.PAK"), newPackage.pack);
  EXPECT_EQ(out.Read("Vlinstal.Log"), "a third spelling");
}

// The signal comes from outside while the pack is being written: the build
// is stopped there, sent the signal, and continued.
TEST_F(Rebuild, ASignalDuringTheBuildRemovesItsTemporaryFiles) {
  for (const int sent : {SIGTERM, SIGHUP, SIGINT}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const int reset : {SIGTERM, SIGHUP, SIGINT}) ::signal(reset, SIG_DFL);
      setenv("VLPACK_TEST_FAULT", "writing:STOP", 1);
      const std::string program = test_support::FaultyVlpackBinary();
      execl(program.c_str(), program.c_str(), "build", newSrc.Path().c_str(), out.Path().c_str(), "--title", "T",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_NE(out.Listing().find(".part"), std::string::npos) << "the build is under way";
    kill(child, sent);
    kill(child, SIGCONT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sent) << sent << ": " << status;
    EXPECT_EQ(out.Listing(), "setup.pak\nvlinstal.log\n") << sent;
    EXPECT_TRUE(Read(out) == oldPackage) << sent;
  }
}

TEST_F(Rebuild, AFullDiskIsReportedWithItsReasonAndKeepsTheEarlierPackage) {
  TempDir disk;
  io.MakeDirs("probe");
  if (const std::string why = fault::WhyNoMounts(io / "probe"); !why.empty()) GTEST_SKIP() << why;
  fault::Mount mount;
  ASSERT_TRUE(fault::Mount::Tmpfs(mount, disk.Path(), "256k")) << mount.Why();
  ASSERT_EQ(vlpack_test::Vlpack(io, {"build", oldSrc.Path(), disk / "pkg", "--title", "T"}).exitCode, 0);
  const std::string earlier = vlpack_test::Slurp(disk / "pkg/setup.pak");
  newSrc.Write("big.bin", fault::Pattern(1 << 20));
  const auto run = vlpack_test::Vlpack(io, {"build", newSrc.Path(), disk / "pkg", "--title", "T"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("setup.pak\" cannot be written: No space left on device"), std::string::npos) << run.err;
  EXPECT_EQ(disk.Listing(), "pkg/\npkg/setup.pak\npkg/vlinstal.log\n");
  EXPECT_EQ(vlpack_test::Slurp(disk / "pkg/setup.pak"), earlier);
}

}  // namespace
