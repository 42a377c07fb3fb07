#pragma once
// An image walked through an image drive (platform/image_drive.h) under the
// DOS layer, beside the volume walk of volume_walk_check.h: A: is the image
// drive, B: a recording over it (vlpack's drives). A file found by its DOS
// path reads the bytes the volume gave, on both letters, or fails as damaged
// data where the volume's read failed; taken as a copy takes it (the image's
// runs the drive offers at its position, then reads), it gives those bytes
// too; a folder the volume lists whole is entered by its path. Names a DOS path
// cannot reach (a byte DOS refuses, a device's name last) are passed over.

#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/dos_path.h"
#include "platform/image_drive.h"
#include "platform/recording_drive.h"

namespace vlfuzz {

class DriveWalk {
 public:
  explicit DriveWalk(const std::string& image) {
    std::string error;
    drive_ = platform::ImageDrive::Open(image, error);
    if (!drive_) return;
    platform::DriveSet drives;
    drives[0] = drive_;
    drives[1] = std::make_shared<platform::RecordingDrive>(drive_);
    fs_ = platform::DosFs::Over(std::move(drives), platform::DosStart{0, {}});
  }
  bool Opened() const { return fs_ != nullptr; }

  // bytes: the file's bytes as the volume read them; null where the
  // volume's read failed as damaged.
  std::string CheckFile(const std::vector<std::string>& names, const std::string* bytes) {
    if (!Reachable(names)) return "";
    for (const char letter : {'A', 'B'}) {
      std::string read;
      const platform::DosError error = ReadByPath(DosPath(letter, names), read);
      if (bytes == nullptr && error != platform::dos::kDataError && error != platform::dos::kDiskReadError)
        return std::string("a damaged file read through drive ") + letter + " answered " + std::to_string(error);
      if (bytes != nullptr && (error != platform::dos::kOk || read != *bytes))
        return std::string("a file read through drive ") + letter + " differs from the volume's (error " +
               std::to_string(error) + ")";
    }
    return AsCopied(names, bytes);
  }

  // A folder that the volume lists whole.
  std::string CheckFolder(const std::vector<std::string>& names) {
    if (!Reachable(names)) return "";
    const platform::DosError error = fs_->ChangeDir(DosPath('A', names));
    return error == platform::dos::kOk ? "" : "a folder that lists is not entered: error " + std::to_string(error);
  }

 private:
  static std::string DosPath(char letter, const std::vector<std::string>& names) {
    std::string path{letter, ':'};
    for (const std::string& name : names) path += "\\" + name;
    return path;
  }
  // A path's last name that is a device's stands for the device.
  static bool Reachable(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      if (!platform::PathCanName(name)) return false;
    if (platform::DeviceNamed(names.back()) != platform::Device::kNone) return false;
    return DosPath('A', names).size() <= platform::kDirNameLength;
  }

  platform::DosError ReadByPath(const std::string& path, std::string& out) {
    platform::DosHandle file;
    if (const platform::DosError error = fs_->OpenRead(path, file)) return error;
    std::uint8_t buffer[8191];
    platform::DosError error = platform::dos::kOk;
    for (std::size_t got = 1; got > 0 && error == platform::dos::kOk;) {
      error = fs_->Read(file, buffer, sizeof buffer, got);
      out.append(reinterpret_cast<const char*>(buffer), got);
    }
    fs_->Close(file);
    return error;
  }

  // The drive's bytes as a copy out of it takes them: the runs it offers at
  // its position while it offers them, then its reads.
  std::string AsCopied(const std::vector<std::string>& names, const std::string* bytes) {
    const std::vector<std::string_view> path(names.begin(), names.end());
    platform::Drive::Round round;
    platform::Drive::Found found;
    platform::Drive::Facts facts;
    int file = -1;
    if (drive_->Look(path, {}, 0, round, found) != 0 || drive_->Open(0, platform::Drive::Access::kRead, file, facts) != 0)
      return "a listed file does not open on the drive";
    std::string taken;
    std::string fault;
    platform::Drive::Extent extent;
    while (fault.empty() && drive_->OfferExtent(file, extent)) {
      if (bytes == nullptr) fault = "a damaged file offers the image's bytes";
      const std::size_t piece = std::min<std::uint64_t>(extent.length, 65536);
      std::string run(piece, '\0');
      if (pread(extent.fd, run.data(), run.size(), static_cast<off_t>(extent.offset)) != static_cast<ssize_t>(piece))
        fault = "an offered run lies outside the image";
      taken += run;
      drive_->Took(file, piece);
      if (taken.size() > facts.size) fault = "the offered runs go past the file's end";
    }
    std::uint8_t buffer[8191];
    int reason = 0;
    for (std::size_t got = 1; fault.empty() && got > 0 && reason == 0;) {
      reason = drive_->Read(file, buffer, sizeof buffer, got);
      taken.append(reinterpret_cast<const char*>(buffer), got);
    }
    drive_->Close(file);
    if (!fault.empty()) return fault;
    if (bytes == nullptr) return reason != 0 ? "" : "a damaged file reads whole when copied";
    return reason == 0 && taken == *bytes ? "" : "a file as a copy takes it differs from the volume's";
  }

  std::shared_ptr<platform::ImageDrive> drive_;
  std::unique_ptr<platform::DosFs> fs_;
};

}  // namespace vlfuzz
