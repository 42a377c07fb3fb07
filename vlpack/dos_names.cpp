/*
 * Judges one path component: bytes first, then the device list, with the first reason found
 * returned. Device names are compared through DosUpper, so their case does not matter.
 */
#include "vlpack/dos_names.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace vlpack {

bool IsDeviceName(std::string_view component) {
  // Cut at the first dot, so "nul.tar.gz" is tested as "NUL"; without a dot substr takes the whole
  // name.
  const std::string base = DosUpper(component.substr(0, component.find('.')));
  static constexpr std::array<std::string_view, 11> kDevices = {
      "NUL", "CON", "AUX", "PRN", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  for (const std::string_view device : kDevices)
    if (base == device) return true;
  return false;
}

std::optional<std::string> RefusedComponent(std::string_view component) {
  if (component.empty()) return "an empty name";
  for (const char c : component) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 32 || byte == 127) return "a control character";
    if (std::string_view("*?<>|\":").find(c) != std::string_view::npos)
      return std::string("the character ") + c + ", which DOS refuses in names";
  }
  if (IsDeviceName(component)) return "a DOS device name, which would open the device instead of a file";
  return std::nullopt;
}

std::string DosUpper(std::string_view name) {
  std::string upper;
  upper.reserve(name.size());
  // The cast to an unsigned byte keeps characters from 128 up from turning negative where char is
  // signed.
  for (const char c : name) upper.push_back(static_cast<char>(platform::Cp437Upper(static_cast<std::uint8_t>(c))));
  return upper;
}

}  // namespace vlpack
