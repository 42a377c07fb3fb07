#pragma once
// Drive letters and drive numbers (0 for A:), converted in one place.

#include <string_view>

#include "platform/dos_limits.h"

namespace platform {

constexpr bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The drive a letter names, in either case; -1 for a byte that is no letter.
constexpr int DriveOfLetter(char letter) { return IsDriveLetter(letter) ? (letter & ~0x20) - 'A' : -1; }

// Whether a path begins with a drive's colon (its first byte is then the
// drive's letter, or no letter at all).
constexpr bool HasDrivePart(std::string_view path) { return path.size() >= 2 && path[1] == ':'; }

// C:, the drive a run starts on, and the current directory's when no table
// maps the drives.
inline constexpr int kDriveC = DriveOfLetter('C');

// The capital letter of a drive (0 to kDriveCount - 1).
constexpr char LetterOfDrive(int drive) { return static_cast<char>('A' + drive); }

}  // namespace platform
