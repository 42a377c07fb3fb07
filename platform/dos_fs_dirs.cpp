// Folders, renames, the current directories and the flush of changed drives.

#include <algorithm>
#include <array>

#include "platform/dos_fs_impl.h"
#include "platform/drive_letters.h"
#include "platform/host_errors.h"

namespace platform {
namespace {

using Kind = Drive::Kind;
using Place = DosFs::Impl::Place;

// Directory operations and renames share one pattern here: Impl::Find looks a name up into a
// numbered spot of its drive, then the drive is asked to act on that spot. When the drive answers
// kLookAgain, the lookup starts over with fresh places but the same round. Refusals leave their
// reason in lastRefusal beside the DOS code returned. Operations that change a drive mark it in
// written, which SyncChangedDrives later reads and clears.
std::size_t DosLength(const std::vector<std::string>& names) {
  std::size_t length = 3;  // X:\ .
  // The root's backslash is already in the 3, so only names after the first add one: A and BC give
  // 3 + 1 + 3 = 7, the length of X:\A\BC.
  for (std::size_t i = 0; i < names.size(); ++i) length += names[i].size() + (i > 0 ? 1 : 0);
  return length;
}

// The DOS code each refusal of a rename is told with.
DosError RenameCode(Refusal why) {
  switch (why) {
    case Refusal::kOtherDrive:
      return dos::kNotSameDevice;
    case Refusal::kMissing:
      return dos::kFileNotFound;
    default:
      return dos::kAccessDenied;
  }
}

}  // namespace

DosError DosFs::MakeDir(std::string_view name) {
  if (name.empty()) return impl_->Refuse(Refusal::kBadName, dos::kPathNotFound);
  Drive::Round round;
  for (;;) {
    Place place;
    if (const DosError error = impl_->Find(currentDrive_, name, Drive::Wanted{.followLast = false}, 0, round, place))
      return error;
    if (place.device != Device::kNone) return impl_->Refuse(Refusal::kDeviceOrRoot, dos::kAccessDenied);
    if (place.Exists()) return impl_->Refuse(Refusal::kExists, dos::kAccessDenied);
    // Marked before the drive is asked, so even an attempt that fails leaves the drive due for a
    // flush.
    impl_->written.set(static_cast<std::size_t>(place.drive));
    const Reason reason = impl_->DriveAt(place.drive).MakeFolder(0);
    if (reason == kLookAgain) continue;
    if (reason != 0) return impl_->RefuseFor(reason, dos::kAccessDenied);
    return dos::kOk;
  }
}

DosError DosFs::ChangeDir(std::string_view name) {
  // Asked ahead of Find, which reports an unmapped drive as a path error; here the caller gets
  // kInvalidDrive instead.
  if (HasDrivePart(name) && !impl_->Mapped(DriveOfLetter(name[0])))
    return impl_->Refuse(Refusal::kNoDrive, dos::kInvalidDrive);
  Drive::Round round;
  for (;;) {
    Place place;
    const Drive::Wanted wanted{.mustExist = true, .spelled = true};
    if (const DosError error = impl_->Find(currentDrive_, name, wanted, 0, round, place)) return error;
    if (place.device != Device::kNone || place.kind != Kind::kFolder)
      return impl_->Refuse(Refusal::kPathMissing, dos::kPathNotFound);
    // Find puts no root into a spot, so there is nothing in spot 0 to check for one.
    if (!place.root) {
      const Reason reason = impl_->DriveAt(place.drive).CheckFolder(0);
      if (reason == kLookAgain) continue;
      if (reason != 0) return impl_->Refuse(RefusalFromHost(reason), dos::kPathNotFound);
    }
    // Every refusal comes before the assignment below, so a failed change leaves the current
    // directory as it was.
    if (DosLength(place.spelled) > kDirNameLength) return impl_->Refuse(Refusal::kNameTooLong, dos::kPathNotFound);
    impl_->currentDirs[static_cast<std::size_t>(place.drive)] = std::move(place.spelled);
    return dos::kOk;
  }
}

bool DosFs::IsDirectory(std::string_view name) {
  // A question, not an operation: why an earlier one failed stays.
  const Refusal earlier = impl_->lastRefusal;
  Drive::Round round;
  for (;;) {
    Place place;
    if (impl_->Find(currentDrive_, name, Drive::Wanted{.mustExist = true}, 0, round, place) != dos::kOk ||
        place.device != Device::kNone || place.kind != Kind::kFolder) {
      impl_->lastRefusal = earlier;
      return false;
    }
    const Reason reason = place.root ? 0 : impl_->DriveAt(place.drive).CheckFolder(0);
    // No restore is needed before going round: earlier was taken ahead of the loop, and both exits
    // put it back.
    if (reason == kLookAgain) continue;
    impl_->lastRefusal = earlier;
    return reason == 0;
  }
}

Refusal RenameRefusal(const Place& from, const Place& to) {
  if (from.drive != to.drive) return Refusal::kOtherDrive;
  if (from.DeviceOrRoot() || to.DeviceOrRoot()) return Refusal::kDeviceOrRoot;
  if (!from.Exists()) return Refusal::kMissing;
  if (to.Exists()) return Refusal::kExists;
  // The backslash test keeps siblings apart: C:\AB starts with C:\A but has B at index 4, while
  // C:\A\B has the separator there and is refused. The size test keeps that index inside the key.
  if (to.key.starts_with(from.key) && to.key.size() > from.key.size() && to.key[from.key.size()] == '\\')
    return Refusal::kIntoItself;
  return Refusal::kNone;
}

DosError DosFs::Rename(std::string_view oldName, std::string_view newName) {
  Drive::Round round;
  for (;;) {
    Place from;
    Place to;
    const Drive::Wanted asItself{.followLast = false};
    if (const DosError error = impl_->Find(currentDrive_, oldName, asItself, 0, round, from, true)) return error;
    // The new name goes into spot 1 so that the old one stays in spot 0; Rename needs both at
    // once, on the one drive RenameRefusal has insisted on.
    if (const DosError error = impl_->Find(currentDrive_, newName, asItself, 1, round, to, true)) return error;
    if (const Refusal refused = RenameRefusal(from, to); refused != Refusal::kNone)
      return impl_->Refuse(refused, RenameCode(refused));
    impl_->written.set(static_cast<std::size_t>(from.drive));
    const Reason reason = impl_->DriveAt(from.drive).Rename(0, 1);
    if (reason == kLookAgain) continue;
    if (reason == kUnderBothNames) return impl_->Refuse(Refusal::kUnderBothNames, dos::kAccessDenied);
    if (reason != 0) return impl_->RefuseFor(reason, dos::kAccessDenied);
    return dos::kOk;
  }
}

// A failed flush does not stop the others; the first failure alone sets the result and
// lastRefusal.
DosError DosFs::SyncChangedDrives() {
  DosError result = dos::kOk;
  // Drives of one flush group are flushed once.
  std::array<const void*, kDriveCount> flushed{};
  std::size_t groups = 0;
  for (int letter = 0; letter < kDriveCount; ++letter) {
    if (!impl_->written.test(static_cast<std::size_t>(letter)) || !impl_->Mapped(letter)) continue;
    Drive& drive = impl_->DriveAt(letter);
    const void* group = drive.FlushGroup();
    // Only the filled part is searched, since the unused slots are null and would match a null
    // group.
    if (std::find(flushed.begin(), flushed.begin() + static_cast<std::ptrdiff_t>(groups), group) !=
        flushed.begin() + static_cast<std::ptrdiff_t>(groups))
      continue;
    flushed[groups++] = group;
    const Reason reason = drive.Flush();
    if (reason != 0 && result == dos::kOk) result = impl_->RefuseFor(reason, dos::kDiskWriteError);
  }
  // Cleared whatever the outcome, so the next call flushes only drives marked after this one.
  impl_->written.reset();
  return result;
}

}  // namespace platform
