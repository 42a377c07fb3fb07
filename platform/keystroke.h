#pragma once
// A keystroke as the PC keyboard BIOS gives it: a character code and a scan
// code, plus the shift-state bits that were held while it was typed.

#include <cstdint>

namespace platform {

// Bits of the BIOS shift-state byte.
namespace shift {
inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;
inline constexpr std::uint8_t kAlt = 0x08;
inline constexpr std::uint8_t kCapsLock = 0x40;
}  // namespace shift

struct KeyStroke {
  std::uint8_t character = 0;  // 0 for an extended key
  std::uint8_t scan = 0;       // the scan code; (0, 0) is what Ctrl-Break leaves
  std::uint8_t shiftState = 0; // kLeftShift / kCtrl / kAlt as held for this key
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

}  // namespace platform
