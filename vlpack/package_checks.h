#pragma once
// What the package's entries and commands will do wrong, judged from what
// the reading found.

#include <vector>

#include "vlpack/package_reading.h"

namespace vlpack {

// The sizes against totalbytes= and the pack's length.
void CheckSizes(const Package& package, std::vector<Finding>& findings);
// Names: empty, trailing spaces, refused characters, climbing out, the DOS
// cuts, folders made before what lies in them, repeats.
void CheckEntries(const Package& package, std::vector<Finding>& findings);
// The user commands' arguments as the installer cuts them.
void CheckCommands(const Package& package, std::vector<Finding>& findings);

}  // namespace vlpack
