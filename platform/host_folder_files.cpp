// A host folder's open files: descriptors read, written, cut, locked and
// closed.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/host_folder_drive.h"

namespace platform {

// Passes file operations to host descriptors, whose number is also the index of their entry in
// host_->files. Read, Write and Share start at the descriptor's own position and move it on, Seek
// sets it, and ReadAt leaves it alone. Write and Truncate report the entry's file system before
// they touch the file. Failures come back as errno values.
Reason HostFolderDrive::Read(int file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t count = read(file, buffer, capacity);
    if (count >= 0) {
      got = static_cast<std::size_t>(count);
      return 0;
    }
    // A signal that interrupts read before any byte arrived has moved nothing, so the same call is
    // repeated.
    if (errno != EINTR) return errno;
  }
}

Reason HostFolderDrive::ReadAt(int file, std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                               std::size_t& got) {
  return ReadAtOffset(file, offset, buffer, capacity, got);
}

Reason HostFolderDrive::Write(int file, const std::uint8_t* bytes, std::size_t count, std::size_t& written) {
  const int fileSystem = host_->FileSystemOf(file);
  host_->fileSystems.Changed(fileSystem);
  const Reason reason = WriteAllTo(file, {bytes, count}, {}, written);
  // written is set even when the write fails partway, so the bytes that did land are counted.
  host_->Wrote(fileSystem, written);
  return reason;
}

Reason HostFolderDrive::Length(int file, std::uint64_t& length) {
  struct stat info {};
  if (fstat(file, &info) != 0) return errno;
  length = static_cast<std::uint64_t>(info.st_size);
  return 0;
}

Reason HostFolderDrive::Truncate(int file, std::uint64_t length) {
  host_->fileSystems.Changed(host_->FileSystemOf(file));
  return ftruncate(file, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

Reason HostFolderDrive::Seek(int file, std::uint64_t offset) {
  return lseek(file, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

// A file system that keeps no locks is appended to unlocked.
Reason HostFolderDrive::TryLock(int file) {
  for (;;) {
    if (flock(file, LOCK_EX | LOCK_NB) == 0) {
      // Untrack unlocks by this flag: closing alone would not release the lock while a duplicate
      // of the same open file lives on.
      host_->files[static_cast<std::size_t>(file)].locked = true;
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return 0;
    return errno;
  }
}

Reason HostFolderDrive::Close(int file) { return host_->Untrack(file); }

// The descriptor itself stands behind the pieces, read at their offsets: it
// stays open while any of them lives.
Reason HostFolderDrive::Share(int file, std::uint64_t count, Pieces& out, std::uint64_t& shared) {
  shared = 0;
  std::uint64_t length = 0;
  if (const Reason reason = Length(file, length)) return reason;
  const off_t at = lseek(file, 0, SEEK_CUR);
  if (at < 0) return errno;
  const auto position = static_cast<std::uint64_t>(at);
  // With 1000 bytes, position 300 and count 5000 this gives 700; the test keeps a position past
  // the end from wrapping the subtraction.
  shared = position < length ? std::min(count, length - position) : 0;
  if (shared == 0) return 0;
  HostFolders::OpenFile& entry = host_->files[static_cast<std::size_t>(file)];
  // One owner per descriptor, because its destructor closes it; later calls reuse it.
  if (!entry.shared) entry.shared = std::make_shared<HostFileBytes>(file);
  out.push_back(Piece{entry.shared, position, shared});
  if (lseek(file, static_cast<off_t>(position + shared), SEEK_SET) < 0) return errno;
  return 0;
}

}  // namespace platform
