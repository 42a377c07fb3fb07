#include "vlpack/name_reasons.h"

#include <cstdint>

#include "platform/dos_path.h"

namespace vlpack {

std::optional<std::string> RefusedComponent(std::string_view component) {
  if (component.empty()) return "an empty name";
  for (const char c : component) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 32 && platform::RefusedInName(byte)) return "a control character";
    if (platform::RefusedInName(byte) || c == ':')
      return std::string("the character ") + c + ", which DOS refuses in names";
  }
  if (platform::DeviceNamed(component) != platform::Device::kNone)
    return "a DOS device name, which would open the device instead of a file";
  return std::nullopt;
}

std::string_view FolderPart(std::string_view name) {
  const std::size_t last = name.find_last_of("\\/");
  return last == std::string_view::npos ? std::string_view() : name.substr(0, last);
}

std::string_view LastPart(std::string_view name) { return name.substr(name.find_last_of("\\/") + 1); }

}  // namespace vlpack
