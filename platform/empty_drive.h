#pragma once
// A drive with nothing on it that takes no change (EROFS): what a recording
// stands over for a letter that maps nothing, so that a tool can let a run
// write to a drive no folder stands for. Its names are held as a host
// folder holds them.

#include "platform/drive.h"
#include "platform/host_names.h"

namespace platform {

class EmptyDrive final : public Drive {
 public:
  Reason Look(Names names, const Wanted& /*wanted*/, int /*spot*/, Round& /*round*/, Found& out) override {
    out.kind = Kind::kMissing;
    if (names.size() > 1) return ENOTDIR;
    out.spelled.assign(names.begin(), names.end());
    return 0;
  }
  Reason CheckFolder(int /*spot*/) override { return ENOTDIR; }
  Reason List(Names folder, std::vector<Listed>& out) override {
    out.clear();
    return folder.empty() ? 0 : ENOENT;
  }
  bool HoldsName(std::string_view name) const override { return HostHoldsName(name); }

  Reason Open(int /*spot*/, Access /*access*/, int& /*file*/, Facts& /*facts*/) override { return ENOENT; }
  Reason CreateExclusive(int /*spot*/, int& /*file*/) override { return EROFS; }
  Reason MakeFolder(int /*spot*/) override { return EROFS; }
  Reason Remove(int /*spot*/) override { return EROFS; }
  Reason Rename(int /*from*/, int /*to*/) override { return EROFS; }

  // It opens nothing, so no file is open on it.
  Reason Read(int /*file*/, std::uint8_t* /*buffer*/, std::size_t /*capacity*/, std::size_t& /*got*/) override {
    return EBADF;
  }
  Reason ReadAt(int /*file*/, std::uint64_t /*offset*/, std::uint8_t* /*buffer*/, std::size_t /*capacity*/,
                std::size_t& /*got*/) override {
    return EBADF;
  }
  Reason Write(int /*file*/, const std::uint8_t* /*bytes*/, std::size_t /*count*/, std::size_t& /*written*/) override {
    return EBADF;
  }
  Reason Length(int /*file*/, std::uint64_t& /*length*/) override { return EBADF; }
  Reason Truncate(int /*file*/, std::uint64_t /*length*/) override { return EBADF; }
  Reason Seek(int /*file*/, std::uint64_t /*offset*/) override { return EBADF; }
  Reason TryLock(int /*file*/) override { return EBADF; }
  Reason Close(int /*file*/) override { return EBADF; }
  Reason CopyIn(int /*file*/, std::span<const std::uint8_t> /*first*/, Drive& /*from*/, int /*fromFile*/,
                std::uint64_t /*count*/, std::uint64_t& copied, bool& /*failedReading*/) override {
    copied = 0;
    return EBADF;
  }
  Reason Flush() override { return 0; }
};

}  // namespace platform
