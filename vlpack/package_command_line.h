#pragma once
// The command line that check and list share: one PACKAGE (the package's
// folder, or an image or archive whose root holds it), the destination
// typed into the input box (--installdir), and --help.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "vlpack/destination_option.h"

namespace vlpack {

struct PackageCommandLine {
  std::string package;  // a folder, or an image or archive
  std::string installDir = kDefaultInstallDir;
};

// Reads the command line of "check" or "list" into line. Returns nothing
// when the command is to go on; else the exit code, with the usage for
// --help on out, or the message why not on err.
std::optional<int> ReadPackageCommandLine(const std::string& command, const std::vector<std::string>& args,
                                          std::ostream& out, std::ostream& err, PackageCommandLine& line);

}  // namespace vlpack
