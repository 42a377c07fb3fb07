#pragma once
// DOS path text taken apart as DOS does before any disk is asked: the drive,
// the names from that drive's root with '.' and '..' applied ('..' never
// climbs above the root), and the device a name stands for.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "platform/dos_limits.h"

namespace platform {

struct DosPath {
  int drive = 0;  // 0 = A:
  // CP437, spelled as written; empty for the root. Views into the text
  // parsed and into the current directories, valid while both are.
  std::vector<std::string_view> names;
  Device device = Device::kNone;  // the last name is a device
};

using CurrentDirs = std::array<std::vector<std::string>, kDriveCount>;

// Takes a DOS path apart relative to the current drive and the drives'
// current directories. Fails with 3 for a control byte, * ? < > | " or a
// colon other than the drive's (a device name may end in one). Whether the
// drive is mapped is the caller's question. out's storage is reused.
DosError ParseDosPath(std::string_view text, int currentDrive, const CurrentDirs& currentDirs, DosPath& out);

// The device a name stands for in any case and with any extension
// (NUL, NUL.TXT, com3.x), or kNone.
Device DeviceNamed(std::string_view name);

// A byte DOS refuses inside a name (separators and the colon not included).
bool RefusedInName(std::uint8_t byte);
// A byte that no name in a path may hold: one DOS refuses in names, or a
// colon (only the drive's, and one closing a device name, stand in a path).
bool RefusedInPath(std::uint8_t byte);

// The separators between the names of a path: either slash.
inline constexpr std::string_view kDosSeparators = "\\/";
constexpr bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }

// A piece that names nothing: empty (repeated or trailing separators), "."
// or "..", which stay where they are or climb.
constexpr bool NamesNothing(std::string_view piece) {
  return piece.size() <= 2 && piece.find_first_not_of('.') == std::string_view::npos;
}

// Whether a DOS path can reach a name of a folder: it names something and
// holds no byte refused in a path and no separator.
bool PathCanName(std::string_view name);

// The pieces of a path text between its separators, in order and as
// written: a\b\ gives "a", "b" and "", the empty text one empty piece.
// Every path is taken apart by it, so it stays inline.
class DosPathPieces {
 public:
  explicit DosPathPieces(std::string_view text) : rest_(text), classes_(Classes()) {}

  // The next piece; false after the last, leaving piece as it was.
  bool Next(std::string_view& piece) {
    if (ended_) return false;
    // One pass over the bytes finds the separator and any refused byte.
    std::size_t end = 0;
    for (; end < rest_.size(); ++end) {
      const ByteClass kind = classes_[static_cast<std::uint8_t>(rest_[end])];
      if (kind == ByteClass::kName) continue;
      if (kind == ByteClass::kSeparator) break;
      refused_ = true;
    }
    piece = rest_.substr(0, end);
    ended_ = end == rest_.size();
    if (!ended_) rest_.remove_prefix(end + 1);
    return true;
  }
  // The next piece that names something, passing over those that do not.
  bool NextName(std::string_view& name) {
    while (Next(name))
      if (!NamesNothing(name)) return true;
    return false;
  }
  // Whether a piece given so far held a byte that RefusedInPath.
  bool MetRefused() const { return refused_; }

 private:
  // What a byte is to the split: part of a name, a separator, or refused.
  enum class ByteClass : std::uint8_t { kName, kSeparator, kRefused };
  using ByteClasses = std::array<ByteClass, 256>;
  static const ByteClasses& Classes();

  std::string_view rest_;
  const ByteClasses& classes_;
  bool ended_ = false;
  bool refused_ = false;
};

// A path text split at its last separator: what stands before it (empty
// when there is none) and the last piece after it.
std::string_view FolderPart(std::string_view path);
std::string_view LastPiece(std::string_view path);

// The name upper-cased as DOS does for code page 437.
std::string DosUpper(std::string_view name);

// The place a parsed path names, as one text that every spelling of it
// shares: "C:", then "\NAME" for each name, upper-cased. A place lies below
// another when its text starts with the other's and "\".
std::string PlaceKey(const DosPath& path);

}  // namespace platform
