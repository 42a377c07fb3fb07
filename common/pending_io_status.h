#pragma once
// The single pending file-failure code of a run; 0 when none. A failing file
// or directory operation records its code; reading the status returns it and
// sets it back to 0. Opening, creating, closing, renaming and the directory
// operations still act while a failure is pending: their failure replaces the
// code, their success leaves it.

#include <cstdint>

namespace common {

struct PendingIoStatus {
  std::uint16_t code = 0;

  bool Pending() const { return code != 0; }
  // Reading the status clears it.
  std::uint16_t Read() {
    const std::uint16_t was = code;
    code = 0;
    return was;
  }
  // Records the outcome of an operation that acts even while a failure is
  // pending: a failure replaces the code, a success (0) keeps it.
  void Record(std::uint16_t result) {
    if (result != 0) code = result;
  }
};

}  // namespace common
