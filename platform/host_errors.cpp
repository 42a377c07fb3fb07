#include "platform/host_errors.h"

#include <cerrno>

namespace platform {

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

}  // namespace platform
