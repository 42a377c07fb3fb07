#pragma once
// The exit codes a calling script tells the ends apart by (behaviour 25). The
// stops take theirs from their message (StopInstall); Ctrl-Break's is the
// machine's, since the platform ends a CON read or write by it too.

#include "platform/break_exit_code.h"

inline constexpr int kExitComplete = 0;
inline constexpr int kExitEscaped = 1;     // Esc left the input box
inline constexpr int kExitStartError = 2;  // a start-up or usage error: nothing drawn
inline constexpr int kExitLogNotFound = 3;
inline constexpr int kExitLogCorrupt = 4;
inline constexpr int kExitNoDirectory = 5;
inline constexpr int kExitPakNotFound = 6;
inline constexpr int kExitCannotWrite = 7;
// "Installation complete !" over a pack shorter than its sizes (behaviour 31).
inline constexpr int kExitShortPack = 8;
inline constexpr int kExitInternal = 70;   // a fault of the installer itself
inline constexpr int kExitBreak = platform::kBreakExitCode;  // Ctrl-Break, or input ended while a key was awaited
