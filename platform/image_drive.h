#pragma once
// A drive over an image or archive (volume.h), read-only: its names are the
// volume's, found folder by folder by the rule of name_rule.h, and its
// files are read at the drive's own positions. Every change (create,
// append, make a folder, remove, rename) is refused as a write-protected
// disk refuses it (EROFS); damaged structures and data fail as the data
// error (EBADMSG). A copy out of a file whose bytes lie in the image as
// they are (FAT, ISO 9660) takes them from the image's descriptor at their
// offset; an archive's packed entry is read through.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/drive.h"
#include "platform/volume.h"

namespace platform {

class ImageDrive final : public Drive {
 public:
  // The drive over the image or archive at path; nothing, with a message
  // that names the file and what was tried, when nothing reads it.
  static std::shared_ptr<ImageDrive> Open(const std::string& path, std::string& error);
  explicit ImageDrive(std::unique_ptr<Volume> volume);

  // What the image was found to be ("FAT12 volume", "ZIP archive", ...).
  std::string Kind() const { return volume_->Kind(); }

  Reason Look(Names names, const Wanted& wanted, int spot, Round& round, Found& out) override;
  Reason CheckFolder(int spot) override;
  Reason List(Names folder, std::vector<Listed>& out) override;
  // As a host folder answers, so that a recording over the image makes what
  // a recording over a folder with the same files makes.
  bool HoldsName(std::string_view name) const override;

  Reason Open(int spot, Access access, int& file, Facts& facts) override;
  Reason CreateExclusive(int /*spot*/, int& /*file*/) override { return EROFS; }
  Reason MakeFolder(int /*spot*/) override { return EROFS; }
  Reason Remove(int /*spot*/) override { return EROFS; }
  Reason Rename(int /*from*/, int /*to*/) override { return EROFS; }

  Reason Read(int file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override;
  Reason ReadAt(int file, std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                std::size_t& got) override;
  Reason Write(int /*file*/, const std::uint8_t* /*bytes*/, std::size_t /*count*/, std::size_t& written) override {
    written = 0;
    return EROFS;
  }
  Reason Length(int file, std::uint64_t& length) override;
  Reason Truncate(int /*file*/, std::uint64_t /*length*/) override { return EROFS; }
  Reason Seek(int file, std::uint64_t offset) override;
  Reason TryLock(int /*file*/) override { return 0; }  // nobody changes an image through a drive
  Reason Close(int file) override;
  bool OfferExtent(int file, Extent& out) override;
  void Took(int file, std::uint64_t count) override;
  Reason Share(int file, std::uint64_t count, Pieces& out, std::uint64_t& shared) override;
  Reason CopyIn(int /*file*/, std::span<const std::uint8_t> /*first*/, Drive& /*from*/, int /*fromFile*/,
                std::uint64_t /*count*/, std::uint64_t& copied, bool& failedReading) override {
    copied = 0;
    failedReading = false;
    return EROFS;
  }
  // A file's bytes are offered as runs of the image to the kernel's copy,
  // and kept by reference in recordings: bytes read ahead would reach both
  // as bytes to copy or keep.
  bool ReadAheadPays() const override { return false; }

  Reason Flush() override { return 0; }  // nothing is ever written

 private:
  class FileBytes;
  struct Spot {
    bool found = false;
    VolumeEntry entry;
  };
  struct OpenFile {
    std::shared_ptr<FileBytes> bytes;  // none: the slot is free
    std::uint64_t position = 0;
  };
  // The folder a path of folder names leads to: ENOTDIR when one is missing
  // or no folder.
  Reason Walk(Names folders, VolumeNode& folder, std::vector<std::string>* spelled);
  OpenFile* Kept(int file);

  std::shared_ptr<Volume> volume_;
  std::uint64_t device_ = 0;  // the identities' device: of the image, unlike any host's
  std::array<Spot, kSpots> spots_{};
  std::vector<OpenFile> files_;
};

}  // namespace platform
