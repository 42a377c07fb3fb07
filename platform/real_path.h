#pragma once
// A host path with every symbolic link, "." and ".." resolved.

#include <optional>
#include <string>

namespace platform {

// Nothing, with errno telling why, when the path cannot be resolved.
std::optional<std::string> RealPath(const std::string& path);

}  // namespace platform
