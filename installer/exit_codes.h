#pragma once
// The exit codes a calling script tells the ends apart by (decision 25). The
// stops take theirs from their message (StopInstall); Ctrl-Break is 255.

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
