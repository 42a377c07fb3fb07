#pragma once
// Runs the real vlpack and vlinstal programs for the package tool's tests:
// each run through the shell, its output caught in files of the test's own
// temporary folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_builder.h"
#include "tests/support/test_paths.h"

namespace vlpack_test {

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

using test_support::ShellQuoted;
inline std::string Slurp(const std::string& path) { return test_support::ReadWholeFile(path); }

// vlpack lies beside the installer.
inline std::string InstallerPath() { return test_support::InstallerBinary(); }
inline std::string VlpackPath() {
  const std::string installer = InstallerPath();
  return installer.empty() ? "" : (std::filesystem::path(installer).parent_path() / "vlpack").string();
}

// Runs a command line (already quoted) in a folder, with the bytes given on
// standard input; the output is kept in scratch.
inline ToolRun RunShell(const test_support::TempDir& scratch, const std::string& folder, const std::string& command,
                        const std::string& input = "") {
  {
    std::ofstream in(scratch / "stdin", std::ios::binary | std::ios::trunc);
    in << input;
  }
  const std::string line = "cd " + ShellQuoted(folder) + " && " + command + " < " + ShellQuoted(scratch / "stdin") +
                           " > " + ShellQuoted(scratch / "stdout") + " 2> " + ShellQuoted(scratch / "stderr") +
                           "; echo $? > " + ShellQuoted(scratch / "rc");
  ToolRun run;
  if (InstallerPath().empty()) {
    ADD_FAILURE() << "VLINSTAL_BINARY names no program: run the tests through ctest";
    return run;
  }
  if (std::system(line.c_str()) != 0) return run;
  run.exitCode = std::stoi(Slurp(scratch / "rc"));
  run.out = Slurp(scratch / "stdout");
  run.err = Slurp(scratch / "stderr");
  return run;
}

inline ToolRun Vlpack(const test_support::TempDir& scratch, std::initializer_list<std::string> args) {
  std::string command = ShellQuoted(VlpackPath());
  for (const std::string& arg : args) command += " " + ShellQuoted(arg);
  return RunShell(scratch, scratch.Path(), command);
}

// An unattended installation: the destination typed and Enter, with the
// package folder (which must lie on a drive) as the current directory.
inline ToolRun Install(const test_support::TempDir& scratch, const std::string& drives, const std::string& packageDir,
                       const std::string& destination) {
  const std::string command = "VLINSTAL_DRIVES=" + ShellQuoted(drives) + " " + ShellQuoted(InstallerPath());
  return RunShell(scratch, packageDir, command, destination + "\r");
}

// CR LF lines, as a script holds them.
inline std::string Lines(const std::vector<std::string>& lines) { return test_support::ScriptLines(lines); }

}  // namespace vlpack_test
