#pragma once
// The drive table: which host folder stands for which DOS drive letter. It is
// the machine's configuration (VLINSTAL_DRIVES), read once at start.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_limits.h"

namespace platform {

struct DriveTable {
  // Index 0 is A:, 25 is Z:. An empty string is an unmapped drive. Mapped
  // folders are absolute, with symbolic links resolved and no trailing slash
  // (except the root "/").
  std::array<std::string, kDriveCount> folders;

  bool Mapped(int drive) const { return drive >= 0 && drive < kDriveCount && !folders[static_cast<std::size_t>(drive)].empty(); }

  // Parses "C=/srv/dos/c;D=/media/cd" (letters in either case, ';' between
  // entries, relative folders taken from hostCwd). A null setting maps C: to
  // hostCwd. On failure returns nothing and sets error to a message for the
  // user (a malformed entry, a letter given twice, a missing folder).
  static std::optional<DriveTable> Parse(const char* setting, const std::string& hostCwd, std::string& error);

  // The drive whose folder holds a resolved host path (the longest match),
  // with the rest of the path below that folder in rest ("" for the folder
  // itself, else without a leading slash); -1 when no drive holds it.
  int DriveHolding(std::string_view hostPath, std::string& rest) const;
};

}  // namespace platform
