#include "platform/key_tables.h"

#include <array>
#include <string_view>

namespace platform::keys {
namespace {

struct Codes {
  std::uint8_t plain, shifted, ctrl, alt;
};

// In the order of Special. Shift with a cursor or editing key keeps its code.
constexpr std::array<Codes, 23> kSpecialCodes = {{
    {72, 72, 141, 152},   // Up
    {80, 80, 145, 160},   // Down
    {77, 77, 116, 157},   // Right
    {75, 75, 115, 155},   // Left
    {71, 71, 119, 151},   // Home
    {79, 79, 117, 159},   // End
    {73, 73, 132, 153},   // PgUp
    {81, 81, 118, 161},   // PgDn
    {82, 82, 146, 162},   // Ins
    {83, 83, 147, 163},   // Del
    {59, 84, 94, 104},    // F1
    {60, 85, 95, 105},
    {61, 86, 96, 106},
    {62, 87, 97, 107},
    {63, 88, 98, 108},
    {64, 89, 99, 109},
    {65, 90, 100, 110},
    {66, 91, 101, 111},
    {67, 92, 102, 112},
    {68, 93, 103, 113},   // F10
    {133, 135, 137, 139}, // F11
    {134, 136, 138, 140}, // F12
    {15, 15, 15, 15},     // Shift+Tab
}};

// The US keyboard, row by row: the unshifted and shifted characters of each
// run of keys, and the scan code of the run's first key.
struct KeyRun {
  std::string_view plain;
  std::string_view shifted;
  std::uint8_t firstScan;
};
constexpr std::array<KeyRun, 7> kUsLayout = {{
    {"`", "~", 0x29},
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'", "ASDFGHJKL:\"", 0x1E},
    {"\\", "|", 0x2B},
    {"zxcvbnm,./", "ZXCVBNM<>?", 0x2C},
    {" ", " ", 0x39},
}};

constexpr std::array<CharKey, 128> BuildAsciiTable() {
  std::array<CharKey, 128> table{};
  for (const KeyRun& run : kUsLayout) {
    for (std::size_t i = 0; i < run.plain.size(); ++i) {
      const auto scan = static_cast<std::uint8_t>(run.firstScan + i);
      table[static_cast<std::uint8_t>(run.shifted[i])] = {scan, true};
      table[static_cast<std::uint8_t>(run.plain[i])] = {scan, false};
    }
  }
  return table;
}
constexpr std::array<CharKey, 128> kAscii = BuildAsciiTable();

// Scan codes of the keys that carry these characters on a German keyboard.
struct ExtraKey {
  std::uint8_t byte;
  CharKey key;
};
constexpr std::array<ExtraKey, 8> kGermanKeys = {{
    {129, {0x1A, false}},  // ü
    {154, {0x1A, true}},   // Ü
    {148, {0x27, false}},  // ö
    {153, {0x27, true}},   // Ö
    {132, {0x28, false}},  // ä
    {142, {0x28, true}},   // Ä
    {225, {0x0C, false}},  // ß
    {21, {0x04, true}},    // § (Shift+3)
}};
// Capitals of code page 437 that no German key has: Ç Å É Æ Ñ.
constexpr std::string_view kOtherCapitals = "\x80\x8F\x90\x92\xA5";
// The extra key beside the left Shift of the 102-key keyboard.
constexpr std::uint8_t kOtherCharacterScan = 0x56;

}  // namespace

std::uint8_t SpecialScan(Special key, std::uint8_t modifiers) {
  const Codes& codes = kSpecialCodes[static_cast<std::size_t>(key)];
  if (modifiers & kModAlt) return codes.alt;
  if (modifiers & kModCtrl) return codes.ctrl;
  if (modifiers & kModShift) return codes.shifted;
  return codes.plain;
}

std::optional<KeyForm> CsiLetter(char final) {
  switch (final) {
    case 'A': return KeyForm{Special::Up};
    case 'B': return KeyForm{Special::Down};
    case 'C': return KeyForm{Special::Right};
    case 'D': return KeyForm{Special::Left};
    case 'H': return KeyForm{Special::Home};
    case 'F': return KeyForm{Special::End};
    case 'P': return KeyForm{Special::F1};
    case 'Q': return KeyForm{Special::F2};
    case 'R': return KeyForm{Special::F3};
    case 'S': return KeyForm{Special::F4};
    case 'Z': return KeyForm{Special::BackTab, kModShift};
    // rxvt's Shift+arrows.
    case 'a': return KeyForm{Special::Up, kModShift};
    case 'b': return KeyForm{Special::Down, kModShift};
    case 'c': return KeyForm{Special::Right, kModShift};
    case 'd': return KeyForm{Special::Left, kModShift};
    default: return std::nullopt;
  }
}

std::optional<KeyForm> Ss3Letter(char final) {
  switch (final) {
    // rxvt's Ctrl+arrows.
    case 'a': return KeyForm{Special::Up, kModCtrl};
    case 'b': return KeyForm{Special::Down, kModCtrl};
    case 'c': return KeyForm{Special::Right, kModCtrl};
    case 'd': return KeyForm{Special::Left, kModCtrl};
    case 'Z': return std::nullopt;
    default: return CsiLetter(final);
  }
}

std::optional<KeyForm> TildeNumber(int number) {
  switch (number) {
    case 1: case 7: return KeyForm{Special::Home};
    case 2: return KeyForm{Special::Ins};
    case 3: return KeyForm{Special::Del};
    case 4: case 8: return KeyForm{Special::End};
    case 5: return KeyForm{Special::PgUp};
    case 6: return KeyForm{Special::PgDn};
    case 11: return KeyForm{Special::F1};
    case 12: return KeyForm{Special::F2};
    case 13: return KeyForm{Special::F3};
    case 14: return KeyForm{Special::F4};
    case 15: return KeyForm{Special::F5};
    case 17: return KeyForm{Special::F6};
    case 18: return KeyForm{Special::F7};
    case 19: return KeyForm{Special::F8};
    case 20: return KeyForm{Special::F9};
    case 21: return KeyForm{Special::F10};
    // rxvt's Shift+F1/F2 are these too; F11/F12 is the likelier key.
    case 23: return KeyForm{Special::F11};
    case 24: return KeyForm{Special::F12};
    // rxvt's Shift+F3 to Shift+F10.
    case 25: return KeyForm{Special::F3, kModShift};
    case 26: return KeyForm{Special::F4, kModShift};
    case 28: return KeyForm{Special::F5, kModShift};
    case 29: return KeyForm{Special::F6, kModShift};
    case 31: return KeyForm{Special::F7, kModShift};
    case 32: return KeyForm{Special::F8, kModShift};
    case 33: return KeyForm{Special::F9, kModShift};
    case 34: return KeyForm{Special::F10, kModShift};
    default: return std::nullopt;
  }
}

std::optional<KeyForm> LinuxConsoleLetter(char final) {
  if (final < 'A' || final > 'E') return std::nullopt;
  return KeyForm{static_cast<Special>(static_cast<int>(Special::F1) + (final - 'A'))};
}

std::optional<KeypadKey> Ss3Keypad(char final) {
  // The keypad's digits share their keys (and scan codes) with the cursor
  // and editing keys.
  static constexpr std::array<std::uint8_t, 10> kDigitScans = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
  if (final >= 'p' && final <= 'y') {
    const int digit = final - 'p';
    return KeypadKey{static_cast<std::uint8_t>('0' + digit), kDigitScans[static_cast<std::size_t>(digit)]};
  }
  switch (final) {
    case 'M': return KeypadKey{13, 0xE0};
    case 'j': return KeypadKey{'*', 0x37};
    case 'k': return KeypadKey{'+', 0x4E};
    case 'l': return KeypadKey{',', 0x33};
    case 'm': return KeypadKey{'-', 0x4A};
    case 'n': return KeypadKey{'.', 0x53};
    case 'o': return KeypadKey{'/', 0xE0};
    case 'X': return KeypadKey{'=', 0x0D};
    default: return std::nullopt;
  }
}

CharKey AsciiKey(std::uint8_t character) {
  return character < kAscii.size() ? kAscii[character] : CharKey{};
}

std::uint8_t LetterScan(std::uint8_t letter) {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<std::uint8_t>(letter + 32);
  return AsciiKey(letter).scan;
}

CharKey Cp437Key(std::uint8_t byte) {
  for (const ExtraKey& extra : kGermanKeys) {
    if (extra.byte == byte) return extra.key;
  }
  const bool capital = kOtherCapitals.find(static_cast<char>(byte)) != std::string_view::npos;
  return {kOtherCharacterScan, capital};
}

}  // namespace platform::keys
