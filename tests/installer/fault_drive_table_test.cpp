// A drive table naming a folder that is not there: a clear start-up error
// before anything is drawn, exit code 2, and no folder made for it.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/test_paths.h"
#include "tests/support/whole_run.h"

namespace {

using test_support::TempDir;

// Tries one drive table, whose D: folder does not exist, twice: through RunWhole, then as a child
// process running the installer binary. The child's output is caught in files under a separate
// scratch folder, so the listing of the drives' root taken at the start must still match after
// both runs. An exitCode left at -1 means that the fork or the wait failed, or that a signal ended
// the child.
struct Finished {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// The real program with a drive table, in a folder, on no input.
Finished RunProgram(const std::string& binary, const std::string& drives, const std::string& cwd,
                    const TempDir& scratch) {
  const std::string out = scratch / "stdout";
  const std::string err = scratch / "stderr";
  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Codes 126 and 127 keep a failed setup or exec apart from the program's own exit code, which
    // the test expects to be 2. _exit leaves without running the exit handlers or flushing the
    // buffers that fork copied from the test process.
    if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(cwd.c_str()) != 0)
      _exit(126);
    setenv("VLINSTAL_DRIVES", drives.c_str(), 1);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Finished finished;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) finished.exitCode = WEXITSTATUS(status);
  // Read only after waitpid, when the child has written all it will.
  finished.out = scratch.Read("stdout");
  finished.err = scratch.Read("stderr");
  return finished;
}

TEST(FaultDriveTableTest, MissingFolderIsAStartUpErrorThatCreatesNothing) {
  TempDir root;
  root.MakeDirs("c");
  root.Write("c/vlinstal.log", "[install info]\r\n");
  const std::string table = "C=" + (root / "c") + ";D=" + (root / "missing");
  const std::string before = root.Listing();

  const auto outcome = test_support::RunWhole(table, root / "c", "C:\\APP\r");
  EXPECT_NE(outcome.startError, "");
  EXPECT_NE(outcome.startError.find("missing"), std::string::npos) << outcome.startError;
  EXPECT_EQ(root.Listing(), before);

  const std::string binary = test_support::InstallerBinary();
  TempDir scratch;
  const Finished finished = RunProgram(binary, table, root / "c", scratch);
  EXPECT_EQ(finished.exitCode, 2);
  EXPECT_EQ(finished.out, "");  // nothing drawn
  EXPECT_NE(finished.err.find("missing"), std::string::npos) << finished.err;
  EXPECT_EQ(root.Listing(), before);
}

}  // namespace
