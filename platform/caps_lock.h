#pragma once
// Caps Lock as the Linux console's keyboard knows it. Other terminals give
// no way to read it.

#include <optional>

namespace platform {

// The Caps Lock state of the console on fd; nothing when fd is no Linux
// console.
std::optional<bool> ConsoleCapsLock(int fd);

}  // namespace platform
