#pragma once
// The drives a table maps: its folders as host-folder drives, its images
// and archives as image drives (read-only, behaviour 28).

#include <optional>
#include <string>

#include "platform/drive.h"
#include "platform/drive_table.h"

namespace platform {

// Nothing, with a message for the user, when a folder cannot be opened or
// an image cannot be read (the message names the drive, the file and what
// was tried).
std::optional<DriveSet> TableDrives(const DriveTable& table, std::string& error);

}  // namespace platform
