#pragma once
// Host failures (errno values) as the DOS failure codes the installer sees.

#include "platform/dos_error.h"
#include "platform/refusal.h"

namespace platform {

// The DOS code for a host errno; otherwise when the host's reason has no
// closer DOS meaning.
DosError DosErrorFromHost(int hostError, DosError otherwise);

// Why an operation was refused, for a host errno.
Refusal RefusalFromHost(int hostError);

// The DOS code of a failed read: damaged data (EBADMSG) is the data error,
// anything else the read error.
DosError ReadErrorFromHost(int hostError);

}  // namespace platform
