/*
 * Maps errno values to DOS codes and refusal reasons by fixed switches that keep no state; the
 * mappings group the same errno differently, so a case changed in one does not change the others.
 */
#include "platform/host_errors.h"

#include <cerrno>

namespace platform {

// Several reasons share one code: EEXIST, EISDIR and ENOTEMPTY all become kAccessDenied, which
// RefusalFromHost keeps apart from a plain denial.
DosError DosErrorFromHost(int hostError, DosError otherwise) {
  switch (hostError) {
    case ENOENT:
      return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return dos::kAccessDenied;
    case EXDEV:
      return dos::kNotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos::kDiskWriteError;
    case EROFS:
      return dos::kWriteProtected;
    case ENXIO:
    case ENODEV:
      return dos::kDriveNotReady;
    case EIO:
      return dos::kHardwareFailure;
    case EBADMSG:  // damaged data: a broken chain of an image, a bad checksum
      return dos::kDataError;
    default:
      return otherwise;
  }
}

// Has no fallback from the caller: an errno without a case, EIO among them, becomes kHostFailure.
Refusal RefusalFromHost(int hostError) {
  switch (hostError) {
    case ENOENT:
      return Refusal::kMissing;
    case ENOTDIR:
      return Refusal::kPathMissing;
    case ENAMETOOLONG:
      return Refusal::kNameTooLong;
    case EEXIST:
    case ENOTEMPTY:
      return Refusal::kExists;
    case EISDIR:
      return Refusal::kNotAFile;
    case EACCES:
    case EPERM:
    case ELOOP:
    case EBUSY:
    case ETXTBSY:
      return Refusal::kAccessDenied;
    case EXDEV:
      return Refusal::kOtherDrive;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Refusal::kDiskFull;
    case EROFS:
      return Refusal::kWriteProtected;
    case ENXIO:
    case ENODEV:
      return Refusal::kNotReady;
    case EBADMSG:
      return Refusal::kDataError;
    case EMFILE:
    case ENFILE:
      return Refusal::kTooManyFiles;
    default:
      return Refusal::kHostFailure;
  }
}

// EIO gives kDiskReadError here but kHardwareFailure in DosErrorFromHost, so the choice of
// function matters for a failed read.
DosError ReadErrorFromHost(int hostError) {
  return hostError == EBADMSG ? dos::kDataError : dos::kDiskReadError;
}

}  // namespace platform
