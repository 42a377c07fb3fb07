/*
 * Reads the arguments, starts a machine with them, runs the installer on it and keeps the exit
 * code and the final picture. When the run is never reached, exitCode stays -1 and startError
 * takes the reason.
 */
#include "tests/support/whole_run.h"

#include "installer/arguments.h"
#include "installer/run.h"
#include "platform/machine.h"
#include "tests/support/test_builder.h"

namespace test_support {

std::string RunOutcome::Row(int row) const {
  std::string text;
  for (int column = 0; column < platform::kColumns; ++column)
    text.push_back(static_cast<char>(video.At(column, row - 1).character));
  return text;
}

// Tests count from 1 and the video memory from 0, so (1, 1) reads At(0, 0).
std::uint8_t RunOutcome::CharAt(int column, int row) const { return video.At(column - 1, row - 1).character; }
std::uint8_t RunOutcome::AttrAt(int column, int row) const { return video.At(column - 1, row - 1).attribute; }

RunOutcome RunWhole(const std::optional<std::string>& drives, const std::string& hostCwd, const std::string& keys,
                    const std::vector<std::string>& arguments) {
  RunOutcome outcome;
  // These pointers refer to the strings in arguments, which outlive the call to ReadArguments.
  std::vector<const char*> words;
  words.reserve(arguments.size());
  for (const auto& argument : arguments) words.push_back(argument.c_str());
  const Arguments asked = ReadArguments(words);
  if (asked.asked != Arguments::Asked::kRun) {
    outcome.startError = asked.wrong;
    return outcome;
  }
  std::string error;
  MachineBuilder builder(hostCwd);
  if (drives) builder.Drives(*drives);
  auto machine = builder.From(asked.from).Input(WithTypedDir(asked, platform::MemoryInput(keys))).Start(error);
  if (!machine) {
    outcome.startError = error;
    return outcome;
  }
  outcome.exitCode = RunInstaller(*machine);
  // The picture is stored in the outcome because the machine is destroyed on return.
  outcome.video = machine->Video();
  return outcome;
}

}  // namespace test_support
