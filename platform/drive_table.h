#pragma once
// The drive table: which host folder or image stands for which DOS drive
// letter. It is the machine's configuration (VLINSTAL_DRIVES), read once at
// start; a target that is a regular file is an image or archive, read-only
// (behaviour 28).

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_limits.h"

namespace platform {

struct DriveTable {
  // Index 0 is A:, 25 is Z:. An empty string is no target of that kind;
  // a letter with neither is unmapped. Targets are absolute, with symbolic
  // links resolved and no trailing slash (except the root "/").
  std::array<std::string, kDriveCount> folders;
  std::array<std::string, kDriveCount> images;

  bool Mapped(int drive) const { return IsFolder(drive) || IsImage(drive); }
  bool IsFolder(int drive) const { return InRange(drive) && !folders[static_cast<std::size_t>(drive)].empty(); }
  bool IsImage(int drive) const { return InRange(drive) && !images[static_cast<std::size_t>(drive)].empty(); }

  // A target as the table takes it: the host path with symbolic links
  // resolved, a folder or a regular file (an image).
  struct Target {
    std::string path;
    bool image = false;
  };
  // A host path (relative ones taken from hostCwd) as a target; nothing,
  // with the reason in plain words, when it leads nowhere or to neither.
  static std::optional<Target> Resolve(const std::string& path, const std::string& hostCwd, std::string& reason);
  // Maps an unmapped letter to a target.
  void Map(int drive, Target target);
  // The first letter from A: that maps nothing; -1 when there is none.
  int FirstFree() const;

  // Parses "C=/srv/dos/c;D=/media/cd" (letters in either case, ';' between
  // entries, relative targets taken from hostCwd). A null setting maps C: to
  // hostCwd. On failure returns nothing and sets error to a message for the
  // user (a malformed entry, a letter given twice, a missing target).
  static std::optional<DriveTable> Parse(const char* setting, const std::string& hostCwd, std::string& error);

  // The folder drive whose folder holds a resolved host path (the longest
  // match), with the rest of the path below that folder in rest ("" for the
  // folder itself, else without a leading slash); -1 when no folder holds
  // it. Images hold no host paths.
  int DriveHolding(std::string_view hostPath, std::string& rest) const;
  // The image drive whose image is this resolved host path; -1 when none.
  int DriveOfImage(std::string_view hostPath) const;

 private:
  static bool InRange(int drive) { return drive >= 0 && drive < kDriveCount; }
};

}  // namespace platform
