// Reading, writing and copying the bytes of open files and devices.

#include <algorithm>
#include <utility>
#include <string>

#include "platform/dos_fs_impl.h"
#include "platform/host_errors.h"

namespace platform {
namespace {

// What a copy to or from a device moves at a time.
constexpr std::size_t kDeviceBuffer = std::size_t{64} << 10;

// Puts a file whose append failed back as it was before the append: the
// bytes cut at its end mark written back where the append began (over
// what of it reached the disk, so they need no new room there), and the
// rest cut off. kNone, or what the file was left holding.
Refusal PutBack(Drive& drive, int file, std::uint64_t from, const std::string& cutOff) {
  if (drive.Seek(file, from) != 0) return Refusal::kPartWritten;
  std::size_t written = 0;
  if (!cutOff.empty() &&
      drive.Write(file, reinterpret_cast<const std::uint8_t*>(cutOff.data()), cutOff.size(), written) != 0)
    return drive.Truncate(file, from) == 0 ? Refusal::kEndMarkLost : Refusal::kPartWritten;
  return drive.Truncate(file, from + cutOff.size()) == 0 ? Refusal::kNone : Refusal::kPartWritten;
}

}  // namespace

DosError DosFs::Read(DosHandle& file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  if (!file.IsOpen()) return impl_->Refuse(Refusal::kNotOpen, dos::kFileNotOpen);
  if (!file.readable) return impl_->Refuse(Refusal::kNotOpen, dos::kNotOpenForInput);
  if (file.device == Device::kCon) {
    if (console_ != nullptr) got = console_->ConsoleRead(buffer, capacity);
    return dos::kOk;
  }
  if (file.IsDevice() || capacity == 0) return dos::kOk;
  Drive& drive = impl_->DriveAt(file.drive);
  const Impl::OpenFile* entry = impl_->Entry(file);
  ReadAhead* const ahead = entry != nullptr ? entry->ahead.get() : nullptr;
  if (const Reason reason = ahead != nullptr ? ahead->Read(drive, file.file, buffer, capacity, got)
                                             : drive.Read(file.file, buffer, capacity, got)) {
    impl_->lastRefusal = RefusalFromHost(reason);
    return ReadErrorFromHost(reason);
  }
  return dos::kOk;
}

DosError DosFs::Write(DosHandle& file, const std::uint8_t* bytes, std::size_t count) {
  if (!file.IsOpen()) return impl_->Refuse(Refusal::kNotOpen, dos::kFileNotOpen);
  if (!file.writable) return impl_->Refuse(Refusal::kNotOpen, dos::kNotOpenForOutput);
  switch (file.device) {
    case Device::kNone:
      break;
    case Device::kNul:
      return dos::kOk;
    case Device::kCon:
      if (console_ != nullptr) console_->ConsoleWrite(bytes, count);
      return dos::kOk;
    default:
      return count == 0 ? dos::kOk : impl_->Refuse(Refusal::kNotReady, dos::kDriveNotReady);
  }
  if (count == 0) return dos::kOk;
  impl_->written.set(static_cast<std::size_t>(file.drive));
  Drive& drive = impl_->DriveAt(file.drive);
  std::size_t written = 0;
  const Reason reason = drive.Write(file.file, bytes, count, written);
  if (reason == 0) return dos::kOk;
  const DosError error = impl_->RefuseFor(reason, dos::kDiskWriteError);
  // An append goes in whole or not at all: a failed write puts the file
  // back as it was before it was opened for appending (behaviour 18).
  const Impl::OpenFile* entry = impl_->Entry(file);
  if (entry != nullptr && entry->appendedFrom >= 0) {
    impl_->DropReadAheadsOf(entry->id);
    const Refusal left = PutBack(drive, file.file, static_cast<std::uint64_t>(entry->appendedFrom), entry->cutOff);
    if (left != Refusal::kNone) impl_->lastRefusal = left;
  }
  return error;
}

DosError DosFs::Copy(DosHandle& from, DosHandle& to, std::uint64_t count, std::uint64_t& copied) {
  copied = 0;
  if (!from.IsOpen() || !to.IsOpen()) return impl_->Refuse(Refusal::kNotOpen, dos::kFileNotOpen);
  if (!from.readable) return impl_->Refuse(Refusal::kNotOpen, dos::kNotOpenForInput);
  if (!to.writable) return impl_->Refuse(Refusal::kNotOpen, dos::kNotOpenForOutput);
  if (count == 0) return dos::kOk;
  if (from.IsDevice() || to.IsDevice()) {
    // A device on either end: through a buffer, by the devices' own rules.
    if (!impl_->deviceBuffer) impl_->deviceBuffer.reset(new std::uint8_t[kDeviceBuffer]);
    std::uint8_t* const buffer = impl_->deviceBuffer.get();
    while (copied < count) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, kDeviceBuffer));
      std::size_t got = 0;
      if (const DosError error = Read(from, buffer, want, got)) return error;
      if (got == 0) return dos::kOk;
      if (const DosError error = Write(to, buffer, got)) return error;
      copied += got;
    }
    return dos::kOk;
  }
  impl_->written.set(static_cast<std::size_t>(to.drive));
  // The bytes read ahead of the source are its next ones: they go first.
  const Impl::OpenFile* entry = impl_->Entry(from);
  ReadAhead* const ahead = entry != nullptr ? entry->ahead.get() : nullptr;
  const std::span<const std::uint8_t> first = ahead != nullptr ? ahead->Held(count) : std::span<const std::uint8_t>{};
  bool failedReading = false;
  const Reason reason = impl_->DriveAt(to.drive).CopyIn(to.file, first, impl_->DriveAt(from.drive), from.file, count,
                                                        copied, failedReading);
  if (ahead != nullptr) ahead->Took(copied);
  if (reason == 0) return dos::kOk;
  if (!failedReading) return impl_->RefuseFor(reason, dos::kDiskWriteError);
  impl_->lastRefusal = RefusalFromHost(reason);
  return ReadErrorFromHost(reason);
}

bool DosFs::ReadsAhead(const DosHandle& file) const {
  const Impl::OpenFile* entry = std::as_const(*impl_).Entry(file);
  return entry != nullptr && entry->ahead != nullptr;
}

}  // namespace platform
