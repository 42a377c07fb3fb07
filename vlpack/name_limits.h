#pragma once
// How long the names of a package may be. The installer joins the
// destination (at most 40 characters as typed), a backslash and the entry's
// name; DOS then keeps the first 79 characters of a file's name and the
// first 127 of a directory's.

#include <cstddef>

namespace vlpack {

inline constexpr std::size_t kLongestDestination = 40;
inline constexpr std::size_t kFileNameCut = 79;
inline constexpr std::size_t kDirNameCut = 127;
// A script line keeps at most this many characters.
inline constexpr std::size_t kLineCapacity = 255;

// The longest entry name that stays whole under every destination.
constexpr std::size_t SafeNameLength(std::size_t cut) { return cut - kLongestDestination - 1; }
// The longest entry name that stays whole under the shortest destination, a
// drive root such as C:\ (which gets no separator).
constexpr std::size_t PossibleNameLength(std::size_t cut) { return cut - 3; }

}  // namespace vlpack
