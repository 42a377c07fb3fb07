/*
 * Puts into words why DOS refuses a path component, testing for emptiness, then bytes, then device
 * names; the first reason met is the one given.
 */
#include "vlpack/name_reasons.h"

#include <cstdint>

#include "platform/dos_path.h"

namespace vlpack {

std::optional<std::string> RefusedComponent(std::string_view component) {
  if (component.empty()) return "an empty name";
  for (const char c : component) {
    // Unsigned, since a signed char from 0x80 up would pass for a control character.
    const auto byte = static_cast<std::uint8_t>(c);
    if (!platform::RefusedInPath(byte)) continue;
    if (byte < ' ') return "a control character";
    return std::string("the character ") + c + ", which DOS refuses in names";
  }
  if (platform::DeviceNamed(component) != platform::Device::kNone)
    return "a DOS device name, which would open the device instead of a file";
  return std::nullopt;
}

}  // namespace vlpack
