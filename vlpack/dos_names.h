#pragma once
// What a name may hold on the installer's DOS drives, so that the tool can
// refuse a name before the installer trips over it. Names here are CP437
// bytes.

#include <optional>
#include <string>
#include <string_view>

#include "vlpack/shown_text.h"

namespace vlpack {

// Why DOS would refuse one component of a path (no separators in it), or
// nothing when it is fine. Control bytes, * ? < > | " and colons fail the
// lookup; a device name (NUL, CON, AUX, PRN, COM1-COM4, LPT1-LPT3, with any
// extension) would open the device instead of a file.
std::optional<std::string> RefusedComponent(std::string_view component);

bool IsDeviceName(std::string_view component);

// The name as DOS compares it: upper case for code page 437.
std::string DosUpper(std::string_view name);

}  // namespace vlpack
