#pragma once
// The real vlinstal in a real terminal: a tmux pane runs a small sh script
// that waits for the word to go, notes the terminal's modes, runs the
// installer in the folder of drive C: (the default drive table: C: is the
// current directory), then writes the exit code and the modes again and
// prints a prompt below the picture. Everything lives in the test's own
// temporary folder and tmux server.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/e2e/pictures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_paths.h"
#include "tests/support/tmux_session.h"

namespace e2e {

inline std::string Binary() { return test_support::InstallerBinary(); }
inline std::string Source() { return test_support::SourceDir(); }

inline std::string Quoted(const std::string& text) { return test_support::ShellQuoted(text); }
inline std::string ReadFile(const std::string& path) { return test_support::ReadWholeFile(path); }

// The sample package on drive C: as `make demo` lays it out: the script and
// the pack at the root, C:\DOCS for the move and C:\CONFIG\SETUP.INI for the
// appended line.
inline void LaySamplePackage(const test_support::TempDir& dir, const std::string& drive) {
  dir.Write(drive + "/vlinstal.log", ReadFile(Source() + "/examples/vlinstal.log"));
  dir.Write(drive + "/setup.pak", ReadFile(Source() + "/examples/setup.pak"));
  dir.MakeDirs(drive + "/docs");
  dir.Write(drive + "/config/setup.ini", "[setup]\r\nlanguage=en\r\n");
}

// The first sh block under a heading of the README ("## Unattended use"),
// with the first word of the program (as the block names it) replaced by
// "$2", the built program's place in the tests' shell lines; "" when the
// README has no such block.
inline std::string ReadmeShBlock(const std::string& heading, const std::string& program) {
  const std::string readme = ReadFile(Source() + "/README.md");
  const std::size_t section = readme.find(heading);
  const std::size_t open = readme.find("```sh\n", section);
  const std::size_t close = readme.find("```", open + 6);
  if (section == std::string::npos || open == std::string::npos || close == std::string::npos) return {};
  std::string block = readme.substr(open + 6, close - open - 6);
  const std::size_t word = block.find(program);
  if (word == std::string::npos) return {};
  return block.replace(word, program.size(), "\"$2\"");
}

// The test name of a case that has a name, for INSTANTIATE_TEST_SUITE_P.
inline constexpr auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

// Skips the test unless tmux and the binary are there.
#define E2E_REQUIRE_TMUX()                                                                      \
  do {                                                                                          \
    if (!test_support::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";       \
    if (e2e::Binary().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)"; \
  } while (false)

struct PaneOptions {
  int columns = 80;
  int rows = 30;  // room below the picture for the prompt
  bool trueColor = false;
  bool samplePackage = true;
  bool jobControl = false;  // run the installer as a job of its own, for Ctrl-Z and fg
  std::string arguments{};  // appended to the command line as they stand
  std::string environment{};  // for env before the program: "TERM=dumb", "-u TERM"
  std::string before{};       // a shell command whose output is on the terminal when the installer starts
  // Standard output through a pipe into this shell command ("$T" is the
  // test's folder); empty: standard output is the terminal.
  std::string pipedInto{};
  // Standard error on the terminal too, not into the file "stderr".
  bool errorsOnTerminal = false;
};

class InstallerPane {
 public:
  explicit InstallerPane(const PaneOptions& options)
      : options_(options), tmux_(options.columns, options.rows) {
    dir_.MakeDirs("c");
    if (options.samplePackage) LaySamplePackage(dir_, "c");
  }

  const test_support::TempDir& Dir() const { return dir_; }
  test_support::TmuxSession& Tmux() { return tmux_; }

  // Starts the pane; the installer itself starts at Go().
  bool Start() {
    std::ofstream(dir_ / "run.sh") << ShellScript();
    return tmux_.Start("sh " + Quoted(dir_ / "run.sh"));
  }
  void Go() { dir_.Write("go", ""); }
  // Between Start() and Go(): everything the pane's program sends goes into
  // the file "output.log" as well.
  void LogOutput() { tmux_.Tmux({"pipe-pane", "-O", "-t", "e2e", "cat > " + Quoted(dir_ / "output.log")}); }
  std::string Output() const { return dir_.Read("output.log"); }
  // Waits until the program has sent a text (a notice that stands only a
  // while is seen there however late a capture comes).
  bool WaitForOutput(const std::string& text) {
    return test_support::WaitUntil([&] { return Output().find(text) != std::string::npos; });
  }
  bool StartAndGo() {
    if (!Start()) return false;
    Go();
    return true;
  }

  // With job control: the installer has stopped, the shell has noted the
  // modes and cleared the screen, and waits for Continue() to run fg.
  bool WaitUntilStopped() { return WaitForFile("stty.during"); }
  void Continue() { dir_.Write("fg", ""); }

  // The exit code as the shell saw it (128 + a signal that ended it).
  std::optional<int> WaitForExit() {
    if (!WaitForFile("rc")) return std::nullopt;
    return std::stoi(dir_.Read("rc"));
  }
  // Every path on drive C:, one a line, folders ending in '/'.
  std::string DriveListing() const {
    std::istringstream all(dir_.Listing());
    std::string listing;
    for (std::string line; std::getline(all, line);)
      if (line.rfind("c/", 0) == 0) listing += line + "\n";
    return listing;
  }
  std::string Modes(const std::string& when) const { return dir_.Read("stty." + when); }
  int ProgramPid() {
    if (!WaitForFile("pid")) return -1;
    return std::stoi(dir_.Read("pid"));
  }
  // The start of the tests that end a run from the input box: the pane
  // started, then text typed into the sample's input box and shown there.
  // The listing of drive C: before the typing is kept.
  ::testing::AssertionResult StartAndTypeIntoInputBox(const std::string& text) {
    if (!StartAndGo()) return ::testing::AssertionFailure() << tmux_.Error();
    listingAtStart_ = DriveListing();
    std::string differences;
    if (!TypeIntoInputBox(text, differences)) return ::testing::AssertionFailure() << differences;
    return ::testing::AssertionSuccess();
  }
  const std::string& DriveListingAtStart() const { return listingAtStart_; }

  // Types text into the sample's input box (80 columns) and waits until the
  // box shows it.
  bool TypeIntoInputBox(const std::string& text, std::string& differences) {
    tmux_.SendText(text);
    return WaitForPicture(InputBox(text, 80, options_.rows), differences);
  }
  bool WaitForPicture(const test_support::AnsiScreen& wanted, std::string& differences) {
    const bool same = test_support::WaitUntil([&] {
      differences = tmux_.Screen().Differences(wanted);
      return differences.empty();
    });
    return same;
  }

 private:
  bool WaitForFile(const std::string& name) {
    return test_support::WaitUntil([&] { return dir_.Exists(name); });
  }

  std::string ShellScript() const {
    const std::string t = Quoted(dir_.Path());
    const std::string colours = options_.trueColor ? "COLORTERM=truecolor" : "-u COLORTERM";
    const std::string program = "env -u VLINSTAL_DRIVES " + colours + " " + options_.environment + " sh -c 'echo $$ > \"$1/pid\"; shift; exec \"$@\"' sh " +
                                t + " " + Quoted(Binary()) + " " + options_.arguments;
    const std::string errors = options_.errorsOnTerminal ? "" : " 2> \"$T/stderr\"";
    std::ostringstream s;
    s << "T=" << t << "\n"
      << "cd \"$T/c\" || exit 1\n"
      << "while [ ! -e \"$T/go\" ]; do sleep 0.02; done\n"
      << "stty -g > \"$T/stty.before\"\n"
      << options_.before << "\n"
      << "trap : INT\n";
    if (options_.jobControl) {
      s << "set -m\n"
        << program << "\n"
        << "stty -g > \"$T/stty.part\"; mv \"$T/stty.part\" \"$T/stty.during\"\n"
        << "printf '\\033[H\\033[2J'; seq 1 40\n"  // the shell's text while stopped: gone after fg
        << "while [ ! -e \"$T/fg\" ]; do sleep 0.02; done\n"
        << "fg > /dev/null\n";
    } else if (!options_.pipedInto.empty()) {
      // The program's exit code, not the pipe's.
      s << "{ " << program << errors << "; echo $? > \"$T/piped.rc\"; } | " << options_.pipedInto << "\n"
        << "(exit $(cat \"$T/piped.rc\"))\n";
    } else {
      // The shell's own "Terminated" goes with the program's standard error
      // into a file, so that the prompt follows the picture at once.
      s << program << errors << "\n";
    }
    s << "echo $? > \"$T/rc.part\"\n"
      << "stty -g > \"$T/stty.after\"\n"
      << "mv \"$T/rc.part\" \"$T/rc\"\n"
      << "printf 'DONE$ '\n"
      << "exec sleep 100000\n";
    return s.str();
  }

  PaneOptions options_;
  test_support::TempDir dir_;
  test_support::TmuxSession tmux_;
  std::string listingAtStart_;
};

}  // namespace e2e
