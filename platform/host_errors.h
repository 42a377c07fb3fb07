#pragma once
// Host failures (errno values) as the DOS failure codes the installer sees.

#include "platform/dos_error.h"

namespace platform {

// The DOS code for a host errno; otherwise when the host's reason has no
// closer DOS meaning.
DosError DosErrorFromHost(int hostError, DosError otherwise);

}  // namespace platform
