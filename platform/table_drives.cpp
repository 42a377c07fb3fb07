/*
 * Fills one drive set in two passes, folders first and then images by letter; the first failure in
 * either pass gives up the whole set.
 */
#include "platform/table_drives.h"

#include "platform/drive_letters.h"
#include "platform/host_folder_drive.h"
#include "platform/image_drive.h"

namespace platform {

std::optional<DriveSet> TableDrives(const DriveTable& table, std::string& error) {
  auto drives = HostFolderDrives(table, error);
  if (!drives) return std::nullopt;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    // Letters without an image keep what HostFolderDrives put in their slots.
    if (!table.IsImage(drive)) continue;
    std::string why;
    auto image = ImageDrive::Open(table.images[static_cast<std::size_t>(drive)], why);
    if (!image) {
      error = std::string("drive ") + LetterOfDrive(drive) + ": " + why;
      return std::nullopt;
    }
    (*drives)[static_cast<std::size_t>(drive)] = std::move(image);
  }
  return drives;
}

}  // namespace platform
