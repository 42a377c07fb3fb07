#pragma once
// The exit code of a run that Ctrl-Break ended, below every layer that ends
// a run by it: the machine on a CON read or write, the screens on a key or
// a write, and the installer's list of exit codes.

namespace platform {

inline constexpr int kBreakExitCode = 255;

}  // namespace platform
