#pragma once
// The messages a run stops with, each with the exit code a calling script
// tells it by (behaviour 25). The installer shows them; the package tool and
// the fuzz targets tell how a run ended by them as well.

#include <string_view>

#include "installer/exit_codes.h"

inline constexpr std::string_view kCompleteMessage = "Installation complete !";
inline constexpr std::string_view kLogNotFoundMessage = "Log-file not found !";
inline constexpr std::string_view kLogCorruptMessage = "Log-file corrupt !";
inline constexpr std::string_view kNoDirectoryMessage = "Could not create directory !";
inline constexpr std::string_view kPakNotFoundMessage = "Pak-file not found !";
inline constexpr std::string_view kCannotWriteMessage = "Can't write to disk !";

struct StopEnd {
  std::string_view message;
  int exitCode;
};
inline constexpr StopEnd kStopEnds[] = {
    {kCompleteMessage, kExitComplete},        {kLogNotFoundMessage, kExitLogNotFound},
    {kLogCorruptMessage, kExitLogCorrupt},    {kNoDirectoryMessage, kExitNoDirectory},
    {kPakNotFoundMessage, kExitPakNotFound},  {kCannotWriteMessage, kExitCannotWrite},
};
