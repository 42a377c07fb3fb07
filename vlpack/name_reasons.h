#pragma once
// What the tool says about a name: why the installer's DOS would refuse it,
// and the name shown in a message. The rules themselves are DOS's own
// (platform/dos_path.h, platform/dos_limits.h); here they are only put into
// words. Names are CP437 bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_limits.h"

namespace vlpack {

// Why DOS would refuse one component of a path (no separators in it), or
// nothing when it takes it: a byte refused in names, a colon (only a
// drive's may stand in a path), or a device name, which opens the device
// instead of a file.
std::optional<std::string> RefusedComponent(std::string_view component);

// CP437 bytes shown as UTF-8 for messages, in double quotes; control bytes
// show as their CP437 glyphs (byte 0 as the symbol for null), so that none
// reaches the terminal.
std::string Quoted(std::string_view cp437);

// The longest entry name that stays whole under every destination the input
// box takes, and under the shortest one, a drive root such as C:\ (which
// gets no separator), for a DOS name cut (kFileNameLength, kDirNameLength).
constexpr std::size_t SafeNameLength(std::size_t cut) { return cut - platform::kFieldLength - 1; }
constexpr std::size_t PossibleNameLength(std::size_t cut) { return cut - 3; }

}  // namespace vlpack
