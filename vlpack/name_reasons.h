#pragma once
// Why the installer's DOS would refuse a name, in words. The rules themselves
// are DOS's own (platform/dos_path.h, platform/dos_limits.h); here they are
// only put into words. Names are CP437 bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_limits.h"

namespace vlpack {

// Why DOS would refuse one component of a path (no separators in it), or
// nothing when it takes it: empty, a byte refused in a path, or a device
// name, which opens the device instead of a file.
std::optional<std::string> RefusedComponent(std::string_view component);

// The longest entry name that stays whole under every destination the input
// box takes, and under the shortest one, a drive root such as C:\ (which
// gets no separator), for a DOS name cut (kFileNameLength, kDirNameLength).
constexpr std::size_t SafeNameLength(std::size_t cut) { return cut - platform::kFieldLength - 1; }
constexpr std::size_t PossibleNameLength(std::size_t cut) { return cut - 3; }

}  // namespace vlpack
