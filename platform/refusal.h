#pragma once
// Why a file operation failed, in the terms a person can act on.

#include <cstdint>

namespace platform {

// Why the last operation that failed was refused. The DOS codes alone cannot
// tell these apart (5 is a name that exists, a file with other names and a
// refusal of the host alike), so a failure can be told in plain words.
enum class Refusal : std::uint8_t {
  kNone,
  kBadName,         // a byte DOS refuses in a name (3)
  kNoDrive,         // the drive is not mapped (3, 15)
  kPathMissing,     // a folder on the way is missing or is no folder (3)
  kNameTooLong,     // the disk cannot hold a name that long (3)
  kMissing,         // the file is not there (2)
  kExists,          // the name is there already, in some spelling (5)
  kNotAFile,        // a folder or a device of the host, not a file (5)
  kDeviceOrRoot,    // a device or a drive's root cannot be renamed or made (5)
  kOtherDrive,      // a rename across drives (17)
  kIntoItself,      // a folder cannot move into itself (5)
  kSeveralLinks,    // the file has more than one name (5)
  kInUse,           // the file is one this run is reading: the script or the pack (5)
  kLocked,          // another program held the file's lock for too long (5)
  kAccessDenied,    // the host refused, or a link leads outside the drives (5)
  kWriteProtected,  // the disk is read-only (150)
  kDiskFull,        // the disk took fewer bytes than written (101)
  kNotReady,        // a device with nothing attached (152)
  kDataError,       // the disk's data is damaged (154)
  kTooManyFiles,    // no more files can be open (4)
  kNotOpen,         // the file is not open, or not for this (103, 104, 105)
  kHostFailure,     // another failure of the host
  // A write to a file opened for appending failed, and so did putting the
  // file back as it was:
  kPartWritten,     // it holds part of what was written
  kEndMarkLost,     // it lost what was cut at its end-of-file mark for the append
  kUnderBothNames,  // a rename failed half-way and could not be undone: the file has both names
};

}  // namespace platform
