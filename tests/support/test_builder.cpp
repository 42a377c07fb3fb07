/*
 * Joins lines into script text and turns the builder's settings into a running machine. The drive
 * table is parsed first, so a bad table ends the start before any machine exists.
 */
#include "tests/support/test_builder.h"

namespace test_support {

std::string ScriptLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::string CompleteScript(const std::vector<std::string>& info, const std::vector<std::string>& entries,
                           const std::vector<std::string>& user) {
  return ScriptLines({"[install info]"}) + ScriptLines(info) + ScriptLines({"[install info end]", "[installscript]"}) +
         ScriptLines(entries) + ScriptLines({"[installscript end]", "[userscript begin]"}) + ScriptLines(user) +
         ScriptLines({"[userscript end]"});
}

std::unique_ptr<platform::Machine> MachineBuilder::Start(std::string& error) {
  auto table = platform::DriveTable::Parse(drives_ ? drives_->c_str() : nullptr, hostCwd_, error);
  if (!table) return nullptr;
  platform::MachineSetup setup;
  setup.drives = *table;
  setup.hostCwd = hostCwd_;
  setup.from = from_;
  // The input is moved out of the builder, so a second Start on the same builder gets empty input,
  // not the keys set earlier.
  setup.input = input_ ? std::move(input_) : platform::MemoryInput("");
  setup.outputFd = outputFd_;
  return platform::Machine::Start(std::move(setup), error);
}

}  // namespace test_support
