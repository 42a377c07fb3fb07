// Opening, creating, appending to and closing files and devices: the rules
// of each, in their order, whatever the drive.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/dos_fs_impl.h"
#include "platform/host_errors.h"

namespace platform {
namespace {

using Kind = Drive::Kind;
using Place = DosFs::Impl::Place;

constexpr std::uint64_t kCutWindow = 128;
constexpr auto kLockWait = std::chrono::seconds(10);
constexpr auto kLockRetry = std::chrono::milliseconds(1);

// A file of a drive, opened.
struct Opened {
  int drive = 0;
  int file = -1;
  Drive::Facts facts;
};

// Opens a name that must already be there: a device fills out and leaves
// file at -1; a regular file is opened for access; anything else is refused.
DosError OpenExisting(DosFs::Impl& impl, int currentDrive, std::string_view name, Drive::Access access,
                      Opened& opened, DosHandle& out) {
  out = DosHandle{};
  Drive::Round round;
  for (;;) {
    Place place;
    if (const DosError error = impl.Find(currentDrive, name, Drive::Wanted{.mustExist = true}, 0, round, place))
      return error;
    if (place.device != Device::kNone) {
      out = DeviceHandle(place.device);
      return dos::kOk;
    }
    if (!place.Exists()) return impl.Refuse(Refusal::kMissing, dos::kFileNotFound);
    if (place.kind != Kind::kFile) return impl.Refuse(Refusal::kNotAFile, dos::kAccessDenied);
    Drive& drive = impl.DriveAt(place.drive);
    const Reason reason = drive.Open(0, access, opened.file, opened.facts);
    if (reason == kLookAgain) continue;
    if (reason != 0) return impl.RefuseFor(reason, dos::kAccessDenied);
    if (opened.facts.kind != Kind::kFile) {
      drive.Close(opened.file);
      return impl.Refuse(Refusal::kNotAFile, dos::kAccessDenied);
    }
    opened.drive = place.drive;
    return dos::kOk;
  }
}

// The target exists: a regular file is opened without cutting, so that a
// file this run is reading (the script, the pack) comes through untouched,
// and cut to 0 once it is known to be none of them. A file with other names
// (hard links, maybe outside the drives) keeps its bytes under them: the
// name is removed and made anew, exclusively, as a file of its own.
// Reasons of the drive are in reason, for the caller to go round again.
DosError CreateOver(DosFs::Impl& impl, Drive& drive, const Place& place, int& file, Reason& reason) {
  if (place.kind != Kind::kFile) return impl.Refuse(Refusal::kNotAFile, dos::kAccessDenied);
  Drive::Facts facts;
  if ((reason = drive.Open(0, Drive::Access::kWrite, file, facts)) != 0) return dos::kOk;
  if (facts.kind != Kind::kFile || impl.OpenForReading(facts.id)) {
    drive.Close(file);
    file = -1;
    return impl.Refuse(facts.kind != Kind::kFile ? Refusal::kNotAFile : Refusal::kInUse, dos::kAccessDenied);
  }
  if (facts.links > 1) {
    drive.Close(file);
    file = -1;
    if ((reason = drive.Remove(0)) == 0) reason = drive.CreateExclusive(0, file);
    return dos::kOk;
  }
  if (facts.size != 0) {
    if (const Reason failure = drive.Truncate(file, 0)) {
      drive.Close(file);
      file = -1;
      return impl.RefuseFor(failure, dos::kAccessDenied);
    }
  }
  return dos::kOk;
}

// Cuts the file at the first byte 26 among its last 128 bytes; length: its
// length afterwards; cutOff: the bytes cut off.
DosError CutAtEndMark(DosFs::Impl& impl, Drive& drive, int file, std::uint64_t& length, std::string& cutOff) {
  if (const Reason reason = drive.Length(file, length)) return impl.RefuseFor(reason, dos::kDiskReadError);
  const std::uint64_t start = length > kCutWindow ? length - kCutWindow : 0;
  std::array<std::uint8_t, kCutWindow> tail{};
  const auto wanted = static_cast<std::size_t>(length - start);
  std::size_t got = 0;
  while (got < wanted) {
    std::size_t count = 0;
    if (const Reason reason = drive.ReadAt(file, start + got, tail.data() + got, wanted - got, count))
      return impl.RefuseFor(reason, dos::kDiskReadError);
    if (count == 0) break;
    got += count;
  }
  const std::uint8_t* const read = tail.data();
  const std::uint8_t* const end = read + got;
  const std::uint8_t* const mark = std::find(read, end, kEndOfText);
  if (mark == end) return dos::kOk;
  const std::uint64_t cut = start + static_cast<std::uint64_t>(mark - read);
  if (const Reason reason = drive.Truncate(file, cut)) return impl.RefuseFor(reason, dos::kAccessDenied);
  cutOff.assign(mark, end);
  length = cut;
  return dos::kOk;
}

// Takes the exclusive lock on a file opened for appending. Another installer
// holds it only for the moment of its append, so the wait is short; a lock
// held for longer than that fails the append rather than hang the run, and
// the machine is served while it waits.
DosError LockWhole(DosFs::Impl& impl, Drive& drive, int file, DosFs& fs) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    const Reason reason = drive.TryLock(file);
    if (reason == 0) return dos::kOk;
    if (reason != EWOULDBLOCK) return impl.RefuseFor(reason, dos::kAccessDenied);
    if (std::chrono::steady_clock::now() >= deadline) return impl.Refuse(Refusal::kLocked, dos::kAccessDenied);
    fs.ServeWhileBusy();
    std::this_thread::sleep_for(kLockRetry);
  }
}

}  // namespace

DosError DosFs::OpenConsole(DosHandle& out) {
  out = DeviceHandle(Device::kCon);
  return dos::kOk;
}

DosError DosFs::OpenRead(std::string_view name, DosHandle& out) {
  Opened opened;
  if (const DosError error = OpenExisting(*impl_, currentDrive_, name, Drive::Access::kRead, opened, out))
    return error;
  if (out.IsDevice()) return dos::kOk;
  out = impl_->Opened(opened.drive, opened.file, true, false);
  Impl::OpenFile& entry = *impl_->Entry(out);
  entry.reader = true;
  entry.id = opened.facts.id;
  if (impl_->DriveAt(opened.drive).ReadAheadPays()) entry.ahead = std::make_unique<ReadAhead>();
  return dos::kOk;
}

DosError DosFs::Create(std::string_view name, DosHandle& out) {
  out = DosHandle{};
  Drive::Round round;
  for (;;) {
    Place place;
    if (const DosError error = impl_->Find(currentDrive_, name, Drive::Wanted{}, 0, round, place)) return error;
    if (place.device != Device::kNone) {
      out = DeviceHandle(place.device);
      return dos::kOk;
    }
    Drive& drive = impl_->DriveAt(place.drive);
    impl_->written.set(static_cast<std::size_t>(place.drive));
    int file = -1;
    Reason reason = 0;
    // A new name is made exclusively: one that turned up meanwhile sends
    // the drive to look again, and the create round to the branch above.
    if (place.Exists()) {
      if (const DosError error = CreateOver(*impl_, drive, place, file, reason)) return error;
    } else {
      reason = drive.CreateExclusive(0, file);
    }
    if (reason == kLookAgain) continue;
    if (reason != 0) return impl_->RefuseFor(reason, dos::kAccessDenied);
    out = impl_->Opened(place.drive, file, false, true);
    return dos::kOk;
  }
}

DosError DosFs::OpenAppend(std::string_view name, DosHandle& out) {
  Opened opened;
  if (const DosError error = OpenExisting(*impl_, currentDrive_, name, Drive::Access::kReadWrite, opened, out))
    return error;
  if (out.IsDevice()) return dos::kOk;  // a device: no end mark to cut
  Drive& drive = impl_->DriveAt(opened.drive);
  impl_->written.set(static_cast<std::size_t>(opened.drive));
  // A file with other names (hard links, maybe outside the drives) is not
  // written through this one.
  if (opened.facts.links > 1) {
    drive.Close(opened.file);
    return impl_->Refuse(Refusal::kSeveralLinks, dos::kAccessDenied);
  }
  impl_->DropReadAheadsOf(opened.facts.id);
  // The cut and the append, up to the close, under the lock: installers
  // appending to one file at once each add their whole lines.
  DosError error = LockWhole(*impl_, drive, opened.file, *this);
  std::uint64_t length = 0;
  std::string cutOff;
  if (error == dos::kOk) error = CutAtEndMark(*impl_, drive, opened.file, length, cutOff);
  if (error == dos::kOk) {
    if (const Reason reason = drive.Seek(opened.file, length)) error = impl_->RefuseFor(reason, dos::kAccessDenied);
  }
  if (error != dos::kOk) {
    drive.Close(opened.file);
    return error;
  }
  out = impl_->Opened(opened.drive, opened.file, true, true);
  Impl::OpenFile& entry = *impl_->Entry(out);
  entry.appendedFrom = static_cast<std::int64_t>(length);
  entry.id = opened.facts.id;
  entry.cutOff = std::move(cutOff);
  return dos::kOk;
}

DosError DosFs::Close(DosHandle& file) {
  if (!file.IsOpen()) return impl_->Refuse(Refusal::kNotOpen, dos::kFileNotOpen);
  DosError error = dos::kOk;
  if (!file.IsDevice()) {
    // A stale copy of a closed handle must not close a file opened since.
    Impl::OpenFile* entry = impl_->Entry(file);
    if (entry == nullptr) {
      file = DosHandle{};
      return impl_->Refuse(Refusal::kNotOpen, dos::kFileNotOpen);
    }
    entry->open = false;
    entry->ahead.reset();
    if (const Reason reason = impl_->DriveAt(file.drive).Close(file.file))
      error = impl_->RefuseFor(reason, dos::kHardwareFailure);
  }
  file = DosHandle{};
  return error;
}

DosError DosFs::Length(const DosHandle& file, std::uint64_t& length) {
  length = 0;
  if (file.IsDevice() || !file.IsOpen()) return impl_->Refuse(Refusal::kNotOpen, dos::kFileNotOpen);
  if (const Reason reason = impl_->DriveAt(file.drive).Length(file.file, length))
    return impl_->RefuseFor(reason, dos::kDiskReadError);
  return dos::kOk;
}

}  // namespace platform
