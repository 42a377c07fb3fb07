#pragma once
// Drives a whole installer run in-process: drives on host folders, keys as
// bytes through the real decoder (as piped input), and the outcome.

#include <optional>
#include <string>
#include <vector>

#include "platform/video_memory.h"

namespace test_support {

struct RunOutcome {
  int exitCode = -1;
  platform::VideoMemory video;
  std::string startError;  // set when the machine could not start
  // The CP437 bytes of a row (1 to 25), all 80 of them.
  std::string Row(int row) const;
  // The character and attribute at (column, row) counted from 1.
  std::uint8_t CharAt(int column, int row) const;
  std::uint8_t AttrAt(int column, int row) const;
};

// drives: a drive table as VLINSTAL_DRIVES writes it (nothing: unset); hostCwd: the process's
// current directory for the run; keys: the bytes typed; arguments: the
// program's own (--dir TEXT, --from PATH), a usage error being a start error.
RunOutcome RunWhole(const std::optional<std::string>& drives, const std::string& hostCwd, const std::string& keys,
                    const std::vector<std::string>& arguments = {});

}  // namespace test_support
