#pragma once
// Where a run starts: on the host's current directory (the folder drive
// that holds it, behaviour 2), or on the place --from names (behaviour 29):
// a DOS path of a mapped drive, or a host folder, image or archive, on the
// drive that maps or holds it, or else mapped to the first letter from A:
// that the table leaves free, its root current.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/drive_table.h"

namespace platform {

struct StartPlace {
  DosStart start;
  // A DOS path (CP437) of the start drive to make its current directory
  // once the drives are up, as a change of directory would; empty for none.
  std::string dosPath;
};

// The place --from names. A path no drive maps or holds is mapped in table.
// Nothing, with one line for the user, when it names nothing, an unmapped
// letter or neither a folder nor an image, or no letter is free.
std::optional<StartPlace> PlaceOfFrom(DriveTable& table, const std::string& from, const std::string& hostCwd,
                                      std::string& error);

// The DOS layer over the drives, started on the place; nothing, with a
// message that names from, when its DOS path is no folder there.
std::unique_ptr<DosFs> DosFsAt(DriveSet drives, StartPlace place, const std::string& from, std::string& error);

// The DOS names of the part of a host path below its drive's folder (as
// DriveTable::DriveHolding gives it); nothing, with a message that begins
// with what (the place as the user named it), when a name holds a character
// DOS cannot use or the whole is longer than a DOS current directory may be.
std::optional<std::vector<std::string>> DosNamesBelow(std::string_view rest, const std::string& what,
                                                      std::string& error);

}  // namespace platform
