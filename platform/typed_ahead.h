#pragma once
// Keys typed ahead of an input: their bytes come first, through the same
// decoder as the input's own, then the input itself. A terminal stays a
// terminal, so the user still sees and answers the rest of the run.

#include <memory>
#include <string>

#include "platform/input_source.h"

namespace platform {

std::unique_ptr<InputSource> TypedAhead(std::string bytes, std::unique_ptr<InputSource> then);

}  // namespace platform
