/*
 * Lets realpath allocate the result, so no buffer length is chosen here, and frees it after
 * copying.
 */
#include "platform/real_path.h"

#include <cstdlib>
#include <memory>

namespace platform {

std::optional<std::string> RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

}  // namespace platform
