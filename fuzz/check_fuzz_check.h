#pragma once
// vlpack check and list on a package made of made-up input, checked against
// what must hold whatever the package holds: at most one error says where
// the run stops, and there is one exactly when the run stops with a failure
// message; and no byte of the package reaches the output raw, whatever
// control bytes its names hold. The input is split as for the whole run:
// the script, the pack, and the destination typed (taken when it is
// printable ASCII of at most 40 characters).

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/whole_run_check.h"
#include "installer/stop_messages.h"
#include "vlpack/commands.h"
#include "vlpack/destination_option.h"
#include "vlpack/package_checks.h"

namespace vlfuzz {

inline std::string RawByteIn(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && c != '\n') || byte == 127) return "a raw byte " + std::to_string(byte) + " in:\n" + text;
  }
  return {};
}

inline std::string CheckFault(const std::string& root, const RunInput& input) {
  const std::string installDir = vlpack::InstallDirProblem(input.keys).empty() ? input.keys : "C:\\APP";
  vlpack::CheckOptions options;
  options.installDir = installDir;
  options.dosNames = true;
  const vlpack::Package package = vlpack::ReadPackage(root, installDir);
  const auto findings = vlpack::FindingsOf(package, options);
  int stops = 0;
  for (const vlpack::Finding& finding : findings) {
    stops += finding.stops ? 1 : 0;
    if (finding.stops && !finding.error) return "a finding that stops the run is no error";
  }
  const bool failed = !package.end.message.Empty() && !(package.end.message == kCompleteMessage);
  if (stops > 1 || failed != (stops == 1))
    return "the run ends with \"" + package.end.message.Str() + "\" and check gives " + std::to_string(stops) +
           " errors that stop it";
  for (const auto& command : {"check", "list"}) {
    std::ostringstream out;
    std::ostringstream err;
    const auto run = command == std::string_view("check") ? vlpack::CheckCommand : vlpack::ListCommand;
    run({root, "--installdir", installDir}, out, err);
    if (auto raw = RawByteIn(out.str() + err.str()); !raw.empty()) return std::string(command) + ": " + raw;
  }
  return {};
}

// The whole check on a fresh folder holding the package; empty when every
// property held.
inline std::string CheckPackageInput(const RunInput& input) {
  const std::string root = MakeRunRoot();
  if (root.empty()) return {};
  WriteFile(root + "/vlinstal.log", input.script);
  WriteFile(root + "/setup.pak", input.pack);
  std::error_code ignored;
  std::filesystem::create_directory(root + "/docs", ignored);
  std::string fault = CheckFault(root, input);
  std::filesystem::remove_all(root, ignored);
  return fault;
}

}  // namespace vlfuzz
