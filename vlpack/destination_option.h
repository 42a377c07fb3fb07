#pragma once
// The destination check and list type into the installer's input box
// (--installdir), and the flags that command_line does not know of.

#include <string>
#include <vector>

namespace vlpack {

inline constexpr char kDefaultInstallDir[] = "C:\\APP";

// Printable ASCII that the input box holds whole, or a message why not.
std::string InstallDirProblem(const std::string& typed);

// Removes a flag (given before any "--") from the arguments; true when it was there.
bool TakeFlag(std::vector<std::string>& args, const std::string& flag);

}  // namespace vlpack
