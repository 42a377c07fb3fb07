/*
 * Gives the first reason a single name cannot be used, testing its bytes before the whole name is
 * compared with the devices, so "NUL:" is refused for its colon and not as a device.
 */
#include "vlpack/dos_name_problem.h"

#include <cstdint>

#include "platform/dos_path.h"

namespace vlpack {

std::optional<std::string> DosNameProblem(std::string_view name) {
  if (name.empty()) return "an empty name";
  for (const char c : name) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 32 || byte == 127) return "a control character";
    if (platform::RefusedInName(byte) || c == ':') return std::string("the character ") + c + ", which DOS refuses in names";
  }
  if (platform::DeviceNamed(name) != platform::Device::kNone)
    return "a DOS device name, which would open the device instead of a file";
  return std::nullopt;
}

}  // namespace vlpack
