#pragma once
// What one name of a package may hold on the installer's DOS drives, so that
// the build can refuse a name before the installer trips over it.

#include <optional>
#include <string>
#include <string_view>

namespace vlpack {

// Why DOS would refuse one CP437 name (no separators in it), or nothing:
// control bytes, * ? < > | " and colons fail the lookup; a device name (NUL,
// CON, AUX, PRN, COM1-COM4, LPT1-LPT3, with any extension) would open the
// device instead of a file.
std::optional<std::string> DosNameProblem(std::string_view name);

}  // namespace vlpack
