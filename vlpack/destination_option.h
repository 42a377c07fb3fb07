#pragma once
// The destination check and list type into the installer's input box
// (--installdir).

#include <string>

namespace vlpack {

inline constexpr char kDefaultInstallDir[] = "C:\\APP";

// Printable ASCII that the input box holds whole, or a message why not.
std::string InstallDirProblem(const std::string& typed);

}  // namespace vlpack
