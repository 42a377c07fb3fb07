#include "vlpack/pack_stream.h"

#include <fstream>
#include <limits>

namespace vlpack {
namespace {

constexpr std::size_t kBlock = 1 << 20;
constexpr std::uint64_t kMostBytes = std::numeric_limits<std::int32_t>::max();

}  // namespace

bool StreamPack(const std::vector<TreeEntry>& files, std::ostream& pack, std::vector<std::int32_t>& sizes,
                std::string& error) {
  std::vector<char> buffer(kBlock);
  std::uint64_t total = 0;
  for (const TreeEntry& file : files) {
    std::ifstream in(file.hostPath, std::ios::binary);
    if (!in) {
      error = "\"" + file.hostPath.string() + "\": cannot be read";
      return false;
    }
    std::uint64_t size = 0;
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      const auto got = static_cast<std::uint64_t>(in.gcount());
      size += got;
      total += got;
      if (total > kMostBytes) {
        error = "the files hold more than 2147483647 bytes, more than the installer can count";
        return false;
      }
      pack.write(buffer.data(), static_cast<std::streamsize>(got));
    }
    if (in.bad()) {
      error = "\"" + file.hostPath.string() + "\": cannot be read";
      return false;
    }
    if (!pack) {
      error = "the pack cannot be written";
      return false;
    }
    sizes.push_back(static_cast<std::int32_t>(size));
  }
  return true;
}

}  // namespace vlpack
