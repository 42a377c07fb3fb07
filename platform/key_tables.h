#pragma once
// The keyboard's data: which scan code every typed character has on a US
// PC keyboard, which PC codes each cursor, editing and function key gives
// with its modifiers, and which terminal escape sequences name those keys.

#include <cstdint>
#include <optional>

namespace platform::keys {

// Modifier bits as terminals count them (the parameter m of "CSI 1;m X"
// is this mask plus one).
inline constexpr std::uint8_t kModShift = 1;
inline constexpr std::uint8_t kModAlt = 2;
inline constexpr std::uint8_t kModCtrl = 4;

enum class Special : std::uint8_t {
  Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  BackTab,
};

// A special key named by a sequence, with the modifiers the sequence itself
// implies (rxvt's Shift+F3 as "CSI 25~", its Ctrl+arrows as "SS3 a").
struct KeyForm {
  Special key;
  std::uint8_t modifiers = 0;
};

// The PC scan code of a special key held with modifiers: Alt wins over
// Ctrl and Ctrl over Shift.
std::uint8_t SpecialScan(Special key, std::uint8_t modifiers);

// The sequences: "CSI X" and "CSI 1;m X", "SS3 X", "CSI n ~", and the
// Linux console's "CSI [ X".
std::optional<KeyForm> CsiLetter(char final);
std::optional<KeyForm> Ss3Letter(char final);
std::optional<KeyForm> TildeNumber(int number);
std::optional<KeyForm> LinuxConsoleLetter(char final);

// A key of the numeric keypad in application mode ("SS3 p" is the 0 key).
struct KeypadKey {
  std::uint8_t character;
  std::uint8_t scan;
};
std::optional<KeypadKey> Ss3Keypad(char final);

// A printable ASCII character (32-126): its key and whether Shift is held.
struct CharKey {
  std::uint8_t scan = 0;
  bool shifted = false;
};
CharKey AsciiKey(std::uint8_t character);
// The scan code of a letter key, for Ctrl+letter and Alt+letter.
std::uint8_t LetterScan(std::uint8_t letter);
// A character above ASCII typed as UTF-8, by its code page 437 byte: the
// German keyboard's keys for its umlauts, ß and §, another key for the rest,
// never 0 (which would read as an extended key).
CharKey Cp437Key(std::uint8_t byte);

}  // namespace platform::keys
