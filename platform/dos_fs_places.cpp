// The steps every operation of the DOS layer takes before it acts: the
// path taken apart, its drive found, its name looked up; and the run's table
// of open files.

#include <algorithm>
#include <utility>

#include "platform/dos_fs_impl.h"
#include "platform/host_errors.h"

namespace platform {

// Groundwork shared by the DOS operations. Find turns a DOS name into a Place, asking the drive
// only when the name is neither a device nor a root, and RefuseFor keeps the reason for a drive's
// failure in lastRefusal. Opened hands out handles whose slot indexes the open table, and Entry
// leads from such a handle back to its entry.
DosHandle DeviceHandle(Device device) {
  DosHandle handle;
  handle.device = device;
  handle.readable = true;
  handle.writable = true;
  return handle;
}

DosError DosFs::Impl::RefuseFor(Reason reason, DosError otherwise) {
  lastRefusal = RefusalFromHost(reason);
  return DosErrorFromHost(reason, otherwise);
}

DosError DosFs::Impl::Find(int currentDrive, std::string_view name, const Drive::Wanted& wanted, int spot,
                           Drive::Round& round, Place& out, bool keyed) {
  // The names in scratch are views into name and currentDirs, and HostPath parses into the same
  // object, so they must not be kept beyond this call.
  DosPath& path = scratch;
  if (const DosError error = ParseDosPath(name, currentDrive, currentDirs, path)) return Refuse(Refusal::kBadName, error);
  if (!Mapped(path.drive)) return Refuse(Refusal::kNoDrive, dos::kPathNotFound);
  if (keyed) out.key = PlaceKey(path);
  out.drive = path.drive;
  out.device = path.device;
  out.root = path.names.empty();
  out.kind = out.root ? Drive::Kind::kFolder : Drive::Kind::kMissing;
  // Look needs at least one name, so a root stops here as a device does; out.spelled is then left
  // untouched even when wanted.
  if (out.DeviceOrRoot()) return dos::kOk;
  Drive::Found found;
  if (const Reason reason = DriveAt(path.drive).Look(path.names, wanted, spot, round, found))
    return RefuseFor(reason, dos::kPathNotFound);
  out.kind = found.kind;
  if (wanted.spelled) out.spelled = std::move(found.spelled);
  return dos::kOk;
}

DosHandle DosFs::Impl::Opened(int drive, int file, bool readable, bool writable) {
  // The lowest free slot is taken: with 0 and 2 open the new file gets 1, and the table grows only
  // when none is free.
  std::size_t slot = 0;
  while (slot < open.size() && open[slot].open) ++slot;
  if (slot == open.size()) open.emplace_back();
  OpenFile& entry = open[slot];
  entry.open = true;
  entry.drive = drive;
  entry.file = file;
  // A reused slot still carries its former file's id, which counts for nothing while reader is
  // false.
  entry.reader = false;  // and its identity unasked
  entry.appendedFrom = -1;
  entry.ahead.reset();
  entry.cutOff.clear();
  DosHandle handle;
  handle.slot = static_cast<int>(slot);
  handle.file = file;
  handle.drive = drive;
  handle.readable = readable;
  handle.writable = writable;
  return handle;
}

const DosFs::Impl::OpenFile* DosFs::Impl::Entry(const DosHandle& handle) const {
  const auto slot = static_cast<std::size_t>(handle.slot);
  if (handle.slot < 0 || slot >= open.size() || !open[slot].open) return nullptr;
  return &open[slot];
}

DosFs::Impl::OpenFile* DosFs::Impl::Entry(const DosHandle& handle) {
  return const_cast<OpenFile*>(std::as_const(*this).Entry(handle));
}

bool DosFs::Impl::OpenForReading(const FileId& id) const {
  return std::any_of(open.begin(), open.end(), [&](const OpenFile& file) { return file.open && file.reader && file.id == id; });
}

// Several entries can hold one file, so the loop does not stop at the first match.
void DosFs::Impl::DropReadAheadsOf(const FileId& id) {
  for (OpenFile& file : open)
    if (file.open && file.reader && file.ahead && file.id == id) file.ahead->Drop(DriveAt(file.drive), file.file);
}

}  // namespace platform
