#pragma once
// A host path with every symbolic link resolved, or nothing (errno says why).

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace platform {

inline std::optional<std::string> RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

}  // namespace platform
