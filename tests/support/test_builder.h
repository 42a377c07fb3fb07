#pragma once
// The test-support builder: a script's text from its lines, a machine for a
// test (its drives, its current directory, its keys, where its picture
// goes), and the exit code of an action that may end the process.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input_source.h"
#include "platform/machine.h"

namespace test_support {

// CR LF lines, as a script holds them.
std::string ScriptLines(const std::vector<std::string>& lines);
// A complete script: the install-info keys, the install-script entries and
// the user-script lines, each section with its markers.
std::string CompleteScript(const std::vector<std::string>& info, const std::vector<std::string>& entries,
                           const std::vector<std::string>& user = {});

// A machine started the way a test needs it. Unless told otherwise: no
// drive table (C: is the current directory), no keys (their end is a
// Ctrl-Break once a key is awaited), and no display.
class MachineBuilder {
 public:
  explicit MachineBuilder(std::string hostCwd) : hostCwd_(std::move(hostCwd)) {}

  // A drive table as VLINSTAL_DRIVES writes it.
  MachineBuilder& Drives(std::string table) {
    drives_ = std::move(table);
    return *this;
  }
  // Where the run starts instead of the current directory (--from).
  MachineBuilder& From(std::optional<std::string> from) {
    from_ = std::move(from);
    return *this;
  }
  // The keys as piped bytes.
  MachineBuilder& Keys(std::string bytes) {
    input_ = platform::MemoryInput(std::move(bytes));
    return *this;
  }
  MachineBuilder& Input(std::unique_ptr<platform::InputSource> input) {
    input_ = std::move(input);
    return *this;
  }
  MachineBuilder& Output(int fd) {
    outputFd_ = fd;
    return *this;
  }

  // The machine, or nothing with the reason (the drive table's or the
  // start's) in error.
  std::unique_ptr<platform::Machine> Start(std::string& error);

 private:
  std::string hostCwd_;
  std::optional<std::string> drives_;
  std::optional<std::string> from_;
  std::unique_ptr<platform::InputSource> input_;
  int outputFd_ = -1;
};

// Runs an action that may end the process: the exit code it ended with,
// nothing when it returned.
template <class Action>
std::optional<int> ExitCodeOf(Action&& action) {
  try {
    action();
  } catch (const platform::ProcessEnd& end) {
    return end.exitCode;
  }
  return std::nullopt;
}

}  // namespace test_support
