#include "platform/host_start.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace platform {
namespace {

std::optional<std::string> CurrentDirectory(std::string& error) {
  std::string path(256, '\0');
  for (;;) {
    if (getcwd(path.data(), path.size()) != nullptr) {
      path.resize(std::strlen(path.c_str()));
      return path;
    }
    if (errno != ERANGE) {
      error = std::string("cannot tell the current directory: ") + std::strerror(errno);
      return std::nullopt;
    }
    path.resize(path.size() * 2);
  }
}

bool TrueColor() {
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm == nullptr) return false;
  const std::string_view value = colorterm;
  return value == "truecolor" || value == "24bit";
}

}  // namespace

std::optional<MachineSetup> HostSetup(std::string& error) {
  auto cwd = CurrentDirectory(error);
  if (!cwd) return std::nullopt;
  auto drives = DriveTable::Parse(std::getenv("VLINSTAL_DRIVES"), *cwd, error);
  if (!drives) return std::nullopt;

  MachineSetup setup;
  setup.drives = std::move(*drives);
  setup.hostCwd = std::move(*cwd);
  const bool inputIsTerminal = isatty(STDIN_FILENO) == 1;
  setup.input = DescriptorInput(STDIN_FILENO, inputIsTerminal);
  setup.inputFd = STDIN_FILENO;
  setup.outputFd = STDOUT_FILENO;
  setup.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
  setup.trueColor = TrueColor();
  return setup;
}

}  // namespace platform
