/*
 * Hands shortened directory names to the DOS file system and leaves the code of a failed change in
 * the pending status for a later read.
 */
#include "common/directory_ops.h"

#include "platform/drive_letters.h"

namespace common {

void MakeDir(platform::DosFs& fs, PendingIoStatus& io, const ShortText& name) {
  io.Record(fs.MakeDir(DirNameTaken(name.View())));
}

void ChangeDir(platform::DosFs& fs, PendingIoStatus& io, const ShortText& name) {
  const ShortText path(DirNameTaken(name.View()));
  if (path.Empty()) return;
  if (platform::HasDrivePart(path.View())) {
    const auto letter = static_cast<char>(path.At(1));
    // The letter test runs first, so SelectDrive never gets a character that fails it; both
    // refusals record the same code.
    const bool selected = platform::IsDriveLetter(letter) && fs.SelectDrive(letter) == platform::dos::kOk;
    if (!selected) {
      io.Record(platform::dos::kInvalidDrive);
      return;
    }
    if (path.Length() == 2) return;
  }
  io.Record(fs.ChangeDir(path.View()));
}

ShortText CurrentDir(platform::DosFs& fs) { return ShortText(fs.CurrentDir()); }

}  // namespace common
