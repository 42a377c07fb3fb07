#pragma once
// The command line that check and list share: one PACKAGE_DIR, the
// destination typed into the input box (--installdir), and --help.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "vlpack/destination_option.h"

namespace vlpack {

struct PackageCommandLine {
  std::string folder;
  std::string installDir = kDefaultInstallDir;
};

// Reads the command line of "check" or "list" into line. Returns nothing
// when the command is to go on; else the exit code, with the usage for
// --help on out, or the message why not on err.
std::optional<int> ReadPackageCommandLine(const std::string& command, const std::vector<std::string>& args,
                                          std::ostream& out, std::ostream& err, PackageCommandLine& line);

}  // namespace vlpack
