#pragma once
// Writing the package's files through file descriptors, so that every
// failure has the host's reason: the pack streamed through a fixed buffer,
// so that a large tree never sits in memory.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vlpack/source_tree.h"

namespace vlpack {

// Appends each file's bytes to the pack and gives the sizes as copied. The
// installer counts in 32 bits: a total above 2147483647 bytes is an error.
// shownPack names the pack in messages.
bool StreamPack(const std::vector<TreeEntry>& files, int pack, const std::string& shownPack,
                std::vector<std::int32_t>& sizes, std::string& error);

// Writes all the bytes; false with errno's reason.
bool WriteAll(int fd, std::string_view bytes, int& reason);
// Flushes the file to the disk and closes it (fd becomes -1 either way);
// false with the reason.
bool FlushAndClose(int& fd, int& reason);

}  // namespace vlpack
