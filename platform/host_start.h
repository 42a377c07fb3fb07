#pragma once
// The machine of the real process: the drive table from VLINSTAL_DRIVES, the
// process's current directory, the keys from standard input and the picture
// on standard output, each a terminal or not (TERM unset or dumb: no terminal
// to draw on, so the run shows itself as lines where the keys are typed on
// it), the controlling terminal when only the keys come from one, and the
// colours (COLORTERM, NO_COLOR).

#include <optional>
#include <string>

#include "platform/machine.h"

namespace platform {

// Nothing, with a message for the user in error, when the drive table or
// the current directory cannot be had.
std::optional<MachineSetup> HostSetup(std::string& error);

}  // namespace platform
