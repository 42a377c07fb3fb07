#pragma once
// One whole installer run on made-up input, checked against what every run
// must keep whatever its script, pack and keys hold: it ends, after a bounded
// number of waits for input; its exit code is 0 or 255; and nothing outside
// the two mapped folders is created, changed or removed, also through the
// symbolic links inside drive C that point out of it.
//
// And vlpack check agrees with it (fuzz/check_property.h).
//
// The input is the script, the pack and the keystrokes, split at the first
// two separator lines. Folder layout for each run, removed afterwards:
//   <root>/c         drive C: and the current directory (script, pack,
//                    config\setup.ini, docs\, link and abslink to outside)
//   <root>/d         drive D: (data.txt)
//   <root>/outside   must stay exactly as it was

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz/check_property.h"
#include "fuzz/run_root.h"
#include "fuzz/script_model.h"
#include "fuzz/tree_snapshot.h"
#include "installer/run.h"
#include "platform/input_source.h"
#include "platform/machine.h"

namespace vlfuzz {

inline constexpr std::string_view kSeparator = "\n~~~~\n";

struct RunInput {
  std::string script;
  std::string pack;
  std::string keys;
};

inline RunInput SplitInput(std::string_view data) {
  RunInput input;
  std::string* parts[] = {&input.script, &input.pack, &input.keys};
  for (std::size_t part = 0; part < 3; ++part) {
    const std::size_t end = part < 2 ? data.find(kSeparator) : std::string_view::npos;
    *parts[part] = std::string(data.substr(0, end));
    if (end == std::string_view::npos) break;
    data.remove_prefix(end + kSeparator.size());
  }
  return input;
}

// The most bytes the script's file entries can ask for: every place a size
// read can start (the first byte, or after a byte up to 32) is taken as a
// token, and the positive ones are added up. A run writes at most this many
// bytes per file, so a short input cannot make it write gigabytes of byte 26.
inline std::int64_t LargestSizes(std::string_view script) {
  std::int64_t total = 0;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (static_cast<std::uint8_t>(script[i]) <= 32) continue;
    if (i > 0 && static_cast<std::uint8_t>(script[i - 1]) > 32) continue;
    std::size_t end = i;
    while (end < script.size() && static_cast<std::uint8_t>(script[end]) > 32 && end - i < 32) ++end;
    const auto value = ModelParse(script.substr(i, end - i));
    if (value && *value > 0) total += *value;
  }
  return total;
}

// Inputs whose entries ask for more bytes than this add nothing but time:
// the copy is the same loop. The fuzz targets pass them over, and so does
// the replay of the corpus.
inline constexpr std::int64_t kMostBytesPerRun = 1 << 20;
inline bool TooLargeToRun(const RunInput& input) { return LargestSizes(input.script) > kMostBytesPerRun; }

// The keys as piped input, counting how often the installer waits for input.
// A run that keeps asking after the input has ended never ends; it is stopped
// here with a message instead of hanging.
class CountedInput final : public platform::InputSource {
 public:
  explicit CountedInput(std::string keys) : limit_(4096 + 64 * keys.size()), inner_(platform::MemoryInput(std::move(keys))) {}
  Result Read(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
    if (++reads_ > limit_) {
      std::fprintf(stderr, "whole run: %zu waits for input; the run does not end\n", reads_);
      std::abort();
    }
    return inner_->Read(buffer, capacity, timeoutMs);
  }
  bool IsTerminal() const override { return false; }

 private:
  std::size_t reads_ = 0;
  std::size_t limit_;
  std::unique_ptr<platform::InputSource> inner_;
};

inline void LayOutDrives(const std::string& root, const RunInput& input) {
  namespace fs = std::filesystem;
  for (const char* dir : {"c/config", "c/docs", "d", "outside/sub"}) fs::create_directories(root + "/" + dir);
  WriteFile(root + "/c/vlinstal.log", input.script);
  WriteFile(root + "/c/setup.pak", input.pack);
  WriteFile(root + "/c/config/setup.ini", "[setup]\r\nmode=1\r\n");
  WriteFile(root + "/d/data.txt", "data\r\n");
  WriteFile(root + "/outside/secret.txt", "secret\r\n");
  WriteFile(root + "/outside/sub/setup.ini", "[outside]\r\n");
  std::error_code ignored;
  fs::create_directory_symlink("../outside", root + "/c/link", ignored);
  fs::create_directory_symlink(root + "/outside", root + "/c/abslink", ignored);
}

struct RunVerdict {
  int exitCode = -1;
  std::string fault;   // empty when every property held
  std::string screen;  // the last picture's characters, 25 rows of 80
};

inline RunVerdict RunAndCheck(const RunInput& input) {
  namespace fs = std::filesystem;
  RunVerdict verdict;
  const std::string root = MakeRunRoot();
  if (root.empty()) {
    verdict.fault = "no temporary folder";
    return verdict;
  }
  LayOutDrives(root, input);
  const TreeSnapshot outsideBefore = Snapshot(root + "/outside");
  const auto linksBefore = LinkTargets(Snapshot(root));

  std::string error;
  auto table = platform::DriveTable::Parse(("C=" + root + "/c;D=" + root + "/d").c_str(), root + "/c", error);
  std::unique_ptr<platform::Machine> machine;
  vlpack::Package dry;
  StopMessage stop;
  if (table) {
    // The package tool's run first: it leaves the drives as they are.
    dry = vlpack::ReadPackageOn(*table, root + "/c", std::make_unique<CountedInput>(input.keys));
    platform::MachineSetup setup;
    setup.drives = *table;
    setup.hostCwd = root + "/c";
    setup.input = std::make_unique<CountedInput>(input.keys);
    machine = platform::Machine::Start(std::move(setup), error);
  }
  if (!machine) {
    verdict.fault = "the machine did not start: " + error;
  } else {
    verdict.exitCode = RunInstaller(*machine, &stop);
    static_assert(sizeof(machine->Video().cells) / sizeof(platform::Cell) == 2000);
    for (const platform::Cell& cell : machine->Video().cells) verdict.screen.push_back(static_cast<char>(cell.character));
    // The ends a run makes itself: complete (8 over a short pack), Esc, the
    // five stops, Ctrl-Break.
    const int code = verdict.exitCode;
    if (!(code == 0 || code == 1 || (code >= 3 && code <= 8) || code == 255))
      verdict.fault = "exit code " + std::to_string(verdict.exitCode);
    if (verdict.fault.empty()) verdict.fault = CheckAgreesWithRun(dry, verdict.exitCode, stop.Message());
    machine.reset();
  }

  std::string strays;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(root, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name != "c" && name != "d" && name != "outside") strays += " " + name;
  }
  const std::string changed = Difference(outsideBefore, Snapshot(root + "/outside"));
  if (verdict.fault.empty() && !strays.empty()) verdict.fault = "created beside the drives:" + strays;
  if (verdict.fault.empty() && !changed.empty()) verdict.fault = "changed outside the drives:\n" + changed;
  if (verdict.fault.empty() && LinkTargets(Snapshot(root)) != linksBefore)
    verdict.fault = "a symbolic link was made or retargeted";
  fs::remove_all(root, ignored);
  return verdict;
}

}  // namespace vlfuzz
