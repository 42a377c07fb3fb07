#pragma once
// The final screen as text, for output that is not a terminal: 25 lines of
// Unicode glyphs (UTF-8), each without its trailing blanks.

#include <string>

#include "platform/video_memory.h"

namespace platform {

std::string TextDump(const VideoMemory& video);

}  // namespace platform
