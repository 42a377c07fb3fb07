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

// The name upper-cased as DOS does for code page 437.
std::string DosUpper(std::string_view name);

// The place a parsed path names, as one text that every spelling of it
// shares: "C:", then "\NAME" for each name, upper-cased. A place lies below
// another when its text starts with the other's and "\".
std::string PlaceKey(const DosPath& path);

}  // namespace platform
