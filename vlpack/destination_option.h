#pragma once
// The destination check and list type into the installer's input box
// (--installdir).

#include <string>

namespace vlpack {

inline constexpr char kDefaultInstallDir[] = "C:\\APP";

// Empty when the input box takes the text whole, as the user would type it
// (UTF-8); else the message why not, naming the character or the length.
std::string InstallDirProblem(const std::string& typed);

}  // namespace vlpack
