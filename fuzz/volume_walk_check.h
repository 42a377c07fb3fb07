#pragma once
// A volume opened over made-up image bytes and walked whole, checked
// against what must hold whatever the bytes are: the image opens or its
// refusal names the file; every folder lists or fails as damaged; every name
// listed is found again by its own spelling and by its upper-cased form;
// every file opens, and reads give its size in bytes or fail as damaged,
// the same bytes each time and, where the file offers extents, the image's
// bytes there. The same image is walked through an image drive as well
// (drive_walk_check.h): each file by its DOS path, read through the DOS
// layer, through a recording over the drive, and as a copy takes it (the
// extents offered at the drive's positions), gives the volume's bytes or the
// data error. Nothing may crash or hang; the walk is bounded, so a volume
// whose folders never end would show as a timeout.

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/drive_walk_check.h"
#include "platform/dos_path.h"
#include "platform/volume.h"
#include "platform/volume_open.h"

namespace vlfuzz {

struct VolumeWalk {
  platform::Volume& volume;
  int imageFd;
  std::size_t namesLeft = 20000;
  std::uint64_t bytesLeft = std::uint64_t{64} << 20;
  std::string fault{};
  DriveWalk* drive = nullptr;       // the same image as a drive, when it opens as one
  std::vector<std::string> path{};  // the names from the root to the folder walked
};

inline bool DamagedReason(int error) { return error == EBADMSG || error == EIO; }

inline std::string ReadWhole(platform::VolumeFile& file, std::size_t piece, std::string& bytes) {
  bytes.clear();
  std::vector<std::uint8_t> buffer(piece);
  for (;;) {
    std::size_t got = 0;
    const int error = file.Read(bytes.size(), buffer.data(), buffer.size(), got);
    if (error != 0) return DamagedReason(error) ? "damaged" : "a read answered " + std::to_string(error);
    if (got == 0) break;
    if (got > buffer.size()) return "a read gave more than asked";
    bytes.append(reinterpret_cast<const char*>(buffer.data()), got);
    if (bytes.size() > file.Size()) return "a read went past the file's size";
  }
  return bytes.size() == file.Size() ? "" : "a file ended before its size";
}

inline std::string CheckExtents(const platform::VolumeFile& file, int imageFd, const std::string& bytes) {
  for (std::uint64_t at = 0; at < bytes.size();) {
    platform::VolumeExtent extent;
    const int error = file.ExtentAt(at, extent);
    if (error == ENOTSUP) return "";
    if (error != 0) return "an extent of a file that read whole answered " + std::to_string(error);
    if (extent.length == 0 || extent.fileOffset != at || extent.length > bytes.size() - at)
      return "an extent does not continue the file";
    std::string image(extent.length, '\0');
    if (pread(imageFd, image.data(), image.size(), static_cast<off_t>(extent.imageOffset)) !=
        static_cast<ssize_t>(image.size()))
      return "an extent lies outside the image";
    if (image != bytes.substr(at, extent.length)) return "an extent's bytes differ from the file's";
    at += extent.length;
  }
  return "";
}

// reached: the entry's DOS path leads to it (a folder may hold one spelling
// twice, and a path finds only one of them).
inline void CheckFile(VolumeWalk& walk, const platform::VolumeEntry& entry, bool reached) {
  std::unique_ptr<platform::VolumeFile> file;
  if (const int error = walk.volume.Open(entry.node, file)) {
    walk.fault = "a listed file does not open: " + std::to_string(error);
    return;
  }
  if (file->Size() != entry.size) {
    walk.fault = "a file's size differs from its listing";
    return;
  }
  if (file->Size() > walk.bytesLeft) return;
  walk.bytesLeft -= file->Size();
  std::string first;
  std::string again;
  const std::string verdict = ReadWhole(*file, 4093, first);
  if (walk.drive != nullptr && reached && (verdict.empty() || verdict == "damaged")) {
    walk.path.push_back(entry.name);
    walk.fault = walk.drive->CheckFile(walk.path, verdict.empty() ? &first : nullptr);
    walk.path.pop_back();
    if (!walk.fault.empty()) return;
  }
  if (verdict == "damaged") return;
  if (!verdict.empty()) {
    walk.fault = verdict;
    return;
  }
  // Again from the start in other pieces: a pass that starts anew.
  const std::string second = ReadWhole(*file, 65536, again);
  if (second != "" || again != first) {
    walk.fault = "a second read of a file differs from the first";
    return;
  }
  walk.fault = CheckExtents(*file, walk.imageFd, first);
}

inline void WalkFolder(VolumeWalk& walk, platform::VolumeNode folder, int depth, bool reached) {
  std::vector<platform::VolumeEntry> entries;
  const int error = walk.volume.List(folder, [&](const platform::VolumeEntry& entry) {
    entries.push_back(entry);
    return entries.size() < walk.namesLeft;
  });
  if (error != 0) {
    if (!DamagedReason(error)) walk.fault = "a listing answered " + std::to_string(error);
    return;
  }
  // A folder that lists is entered by its path.
  if (walk.drive != nullptr && reached && !walk.path.empty()) walk.fault = walk.drive->CheckFolder(walk.path);
  if (!walk.fault.empty()) return;
  walk.namesLeft -= std::min(walk.namesLeft, entries.size());
  for (const auto& entry : entries) {
    if (!walk.fault.empty()) return;
    platform::VolumeEntry found;
    if (walk.volume.Find(folder, entry.name, found) != 0 || found.name != entry.name) {
      walk.fault = "a listed name is not found by its own spelling";
      return;
    }
    const bool here = reached && found.node == entry.node;
    if (walk.volume.Find(folder, platform::DosUpper(entry.name), found) != 0 ||
        platform::DosUpper(found.name) != platform::DosUpper(entry.name)) {
      walk.fault = "a listed name is not found upper-cased";
      return;
    }
    if (entry.kind == platform::VolumeKind::kFolder) {
      if (depth >= 24) continue;
      walk.path.push_back(entry.name);
      WalkFolder(walk, entry.node, depth + 1, here);
      walk.path.pop_back();
    } else {
      CheckFile(walk, entry, here);
    }
  }
}

// kind: what the volume was found to be, empty when it did not open.
inline std::string CheckVolumeWalk(const std::uint8_t* data, std::size_t size, std::string* kind = nullptr) {
  const int fd = memfd_create("image", MFD_CLOEXEC);
  if (fd < 0) return "";
  std::string fault;
  if (write(fd, data, size) == static_cast<ssize_t>(size)) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::string error;
    if (auto volume = platform::OpenVolume(path, error)) {
      if (kind != nullptr) *kind = volume->Kind();
      VolumeWalk walk{.volume = *volume, .imageFd = fd};
      DriveWalk drive(path);
      walk.drive = drive.Opened() ? &drive : nullptr;
      if (walk.drive == nullptr) fault = "the image opens as a volume but not as a drive";
      else WalkFolder(walk, platform::Volume::kRoot, 0, true);
      if (fault.empty()) fault = walk.fault;
    } else if (error.find(path) == std::string::npos) {
      fault = "a refusal that does not name the image: " + error;
    }
  }
  close(fd);
  return fault;
}

// One input of a volume fuzz target: the walk's fault ends the process; the
// answer keeps the input in the corpus only when it is of the target's
// kinds (a FAT volume, or not).
inline int FuzzVolumeInput(const std::uint8_t* data, std::size_t size, bool fat) {
  std::string kind;
  const std::string fault = CheckVolumeWalk(data, size, &kind);
  if (!fault.empty()) {
    std::fprintf(stderr, "volume walk: %s (%s)\n", fault.c_str(), kind.c_str());
    std::abort();
  }
  return (kind.rfind("FAT", 0) == 0) == fat ? 0 : -1;
}

}  // namespace vlfuzz
