#pragma once
// A drive that is a host folder: one object per letter over the host folders
// the letters share (host_folders.h). Names are found in the name tables
// and opened by the kernel's confined lookup below the drive's folder, or by
// the descriptor walk; bytes move through one copy buffer, or the kernel's
// file-to-file copy, with write-back hints; the flush is one syncfs per file
// system written to, started in the background for long runs of small files.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/drive.h"
#include "platform/drive_table.h"
#include "platform/host_folders.h"

namespace platform {

class HostFolderDrive final : public Drive {
 public:
  HostFolderDrive(std::shared_ptr<HostFolders> host, int drive) : host_(std::move(host)), drive_(drive) {}

  Reason Look(Names names, const Wanted& wanted, int spot, Round& round, Found& out) override;
  Reason CheckFolder(int spot) override;
  Reason List(Names folder, std::vector<Listed>& out) override;
  bool HoldsName(std::string_view name) const override { return HostHoldsName(name); }
  std::optional<std::string> HostPathOf(Names names) override;

  Reason Open(int spot, Access access, int& file, Facts& facts) override;
  Reason CreateExclusive(int spot, int& file) override;
  Reason MakeFolder(int spot) override;
  Reason Remove(int spot) override;
  Reason Rename(int from, int to) override;

  Reason Read(int file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override;
  Reason ReadAt(int file, std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                std::size_t& got) override;
  Reason Write(int file, const std::uint8_t* bytes, std::size_t count, std::size_t& written) override;
  Reason Length(int file, std::uint64_t& length) override;
  Reason Truncate(int file, std::uint64_t length) override;
  Reason Seek(int file, std::uint64_t offset) override;
  Reason TryLock(int file) override;
  Reason Close(int file) override;
  // A host file's bytes offer no extent: copied out of it, they go through
  // the copy buffer, which beat the kernel's file-to-file copy between two
  // files of one disk (bench/README.md, "The data").
  Reason Share(int file, std::uint64_t count, Pieces& out, std::uint64_t& shared) override;
  Reason CopyIn(int file, std::span<const std::uint8_t> first, Drive& from, int fromFile, std::uint64_t count,
                std::uint64_t& copied, bool& failedReading) override;

  Reason Flush() override { return host_->Flush(); }
  const void* FlushGroup() const override { return host_.get(); }

 private:
  // A name looked up, and the round of the operation it serves.
  struct Spot {
    Resolved where;
    Round* round = nullptr;
  };
  // A failed host call on a spot's name: kLookAgain when the tables or the
  // way of resolving were out of date, else the reason itself.
  Reason Failed(Spot& spot, int reason);

  std::shared_ptr<HostFolders> host_;
  int drive_;
  std::array<Spot, kSpots> spots_;
};

// The drives of a table's host folders, sharing one host context; nothing,
// with a message, when a folder cannot be opened.
std::optional<DriveSet> HostFolderDrives(const DriveTable& table, std::string& error);

}  // namespace platform
