#pragma once
// Writing the pack: the files' bytes back to back, streamed through a fixed
// buffer so that a large tree never sits in memory.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "vlpack/source_tree.h"

namespace vlpack {

// Appends each file's bytes to the pack and gives the sizes as copied. The
// installer counts in 32 bits: a total above 2147483647 bytes is an error.
bool StreamPack(const std::vector<TreeEntry>& files, std::ostream& pack, std::vector<std::int32_t>& sizes,
                std::string& error);

}  // namespace vlpack
