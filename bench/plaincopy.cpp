// The plain copy the installer is measured against: the files of a package
// written out of its pack with 1 MiB read/write, one syncfs at the end.
// It reads the same install script, so it makes the same folders and files,
// but it does nothing else: no name lookups, no screen.
//
// usage: plaincopy PACKAGE_DIR TARGET_DIR

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "plaincopy: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// The script's lines end in CR LF; names use backslashes.
bool NextLine(std::ifstream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string HostName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

void WriteAll(int fd, const char* bytes, std::size_t count, const std::string& name) {
  while (count > 0) {
    const ssize_t done = write(fd, bytes, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) Fail(name);
    bytes += done;
    count -= static_cast<std::size_t>(done);
  }
}

void CopyFile(int pack, int folder, const std::string& name, long long size, std::vector<char>& buffer) {
  const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(name);
  while (size > 0) {
    const auto want = static_cast<std::size_t>(std::min<long long>(size, static_cast<long long>(buffer.size())));
    const ssize_t got = read(pack, buffer.data(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) Fail("pack");
    WriteAll(fd, buffer.data(), static_cast<std::size_t>(got), name);
    size -= got;
  }
  if (close(fd) != 0) Fail(name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: plaincopy PACKAGE_DIR TARGET_DIR\n");
    return 2;
  }
  const std::string package = argv[1];
  std::ifstream script(package + "/vlinstal.log", std::ios::binary);
  if (!script) Fail("vlinstal.log");
  std::string line;
  std::string pakName = "setup.pak";
  while (NextLine(script, line) && line != "[installscript]")
    if (line.rfind("datafile=", 0) == 0) pakName = line.substr(9);
  const int pack = open((package + "/" + pakName).c_str(), O_RDONLY | O_CLOEXEC);
  if (pack < 0) Fail(pakName);
  if (mkdir(argv[2], 0755) != 0 && errno != EEXIST) Fail(argv[2]);
  const int folder = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) Fail(argv[2]);

  std::vector<char> buffer(kBlock);
  while (NextLine(script, line) && line != "[installscript end]") {
    std::string name;
    if (!NextLine(script, name)) break;
    if (line == "create dir") {
      if (mkdirat(folder, HostName(name).c_str(), 0755) != 0 && errno != EEXIST) Fail(name);
      continue;
    }
    CopyFile(pack, folder, HostName(line), std::atoll(name.c_str()), buffer);
  }
  if (syncfs(folder) != 0) Fail("syncfs");
  return 0;
}
