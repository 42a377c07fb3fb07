#include "platform/host_start.h"

#include <fcntl.h>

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

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// TERM unset, empty or dumb: no terminal that takes cursor moves.
bool TerminalDraws() {
  const char* term = std::getenv("TERM");
  return Set(term) && std::string_view(term) != "dumb";
}

Colours WantedColours() {
  if (Set(std::getenv("NO_COLOR"))) return Colours::kNone;
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm == nullptr) return Colours::kSixteen;
  const std::string_view value = colorterm;
  return value == "truecolor" || value == "24bit" ? Colours::kTrueColor : Colours::kSixteen;
}

// Keys typed on a terminal while standard output goes to a pipe or a file
// (`vlinstal | tee log`): the picture is drawn on the controlling terminal
// and the keys are read there, so the user sees what is asked. The
// descriptor stays open for the life of the process.
void OnControllingTerminal(MachineSetup& setup) {
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;  // none after all: the keys stay standard input's
  setup.input = DescriptorInput(tty, true);
  setup.inputFd = tty;
  setup.outputFd = tty;
  setup.outputForm = OutputForm::kPicture;
  setup.textFd = STDOUT_FILENO;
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
  const bool draws = TerminalDraws();
  setup.input = DescriptorInput(STDIN_FILENO, inputIsTerminal);
  setup.inputFd = STDIN_FILENO;
  setup.outputFd = STDOUT_FILENO;
  setup.colours = WantedColours();
  if (isatty(STDOUT_FILENO) == 1) {
    // A terminal that cannot draw still shows the run as lines when the
    // keys are typed on it, so that nobody types blind.
    if (draws) setup.outputForm = OutputForm::kPicture;
    else if (inputIsTerminal) setup.outputForm = OutputForm::kLines;
  } else if (draws && inputIsTerminal) {
    OnControllingTerminal(setup);
  }
  return setup;
}

}  // namespace platform
