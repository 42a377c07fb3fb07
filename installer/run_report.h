#pragma once
// What a run tells a calling script on standard error once it has ended,
// below the picture: the screen itself stays as it always was.

#include <cstdint>
#include <string>
#include <vector>

#include "common/short_text.h"

struct RunReport {
  // A pack shorter than its sizes (behaviour 31): the bytes written as byte
  // 26 in place of the missing ones, the pack, and the first file they went to.
  std::uint64_t packBytesMissing = 0;
  common::ShortText packName;
  common::ShortText firstPaddedFile;
};

// The report's lines, UTF-8 with control bytes made visible, without the
// program's name; none when there is nothing to tell.
std::vector<std::string> ReportLines(const RunReport& report);
