#pragma once
#include <cstdint>

#include "screen/text_screen.h"

// The framed 50-cell track on rows 17 to 20 with a bar for done / total. The
// first call of a run draws the frame; a bar is never shortened.
void ProgressBar(TextScreen& screen, std::int32_t total, std::int32_t done);
