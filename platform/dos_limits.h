#pragma once
// The limits of the DOS vocabulary, named once: every layer and both programs
// take them from here, so a change is a change in one place.

#include <cstddef>
#include <cstdint>

namespace platform {

// A name handed to the file system for a file, or as a rename's new name,
// keeps its first 79 characters.
inline constexpr std::size_t kFileNameLength = 79;
// A name handed to the make- and change-directory operations keeps its first
// 127 characters; a current directory (X:\path) is at most that long.
inline constexpr std::size_t kDirNameLength = 127;
// A text (and so a script line read) holds at most 255 characters.
inline constexpr std::size_t kTextLength = 255;
// The input box's field holds at most 40 characters.
inline constexpr std::size_t kFieldLength = 40;
// Drives A: to Z:.
inline constexpr int kDriveCount = 26;
// Byte 26 ends a text file.
inline constexpr std::uint8_t kEndOfText = 26;

}  // namespace platform
