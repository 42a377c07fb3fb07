#include "vlpack/destination_option.h"

#include <algorithm>

#include "platform/dos_limits.h"

namespace vlpack {

std::string InstallDirProblem(const std::string& typed) {
  const bool printable = std::all_of(typed.begin(), typed.end(), [](char c) { return c >= ' ' && c <= '~'; });
  if (printable && !typed.empty() && typed.size() <= platform::kFieldLength) return {};
  return "--installdir must be printable ASCII, at most " + std::to_string(platform::kFieldLength) +
         " characters and not empty, as typed into the installer's input box";
}

}  // namespace vlpack
