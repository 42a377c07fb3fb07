#pragma once
// An image or archive opened as a read-only volume, its kind told by its
// content and never by its name: "CD001" at byte 32769 is an ISO 9660 image;
// a boot sector with a sane BIOS parameter block a FAT volume; a master boot
// record whose table holds a FAT partition a disk image, read from its first
// FAT partition; anything else is offered to the archive library.

#include <memory>
#include <string>

#include "platform/volume.h"

namespace platform {

// The volume, or nothing with a message in error that names the file and
// what was tried.
std::unique_ptr<Volume> OpenVolume(const std::string& path, std::string& error);

}  // namespace platform
