// The program's start: the two questions answered before anything else,
// then the machine of this process and the installer's run on it.

#include <cstdio>
#include <exception>
#include <string_view>

#include "installer/run.h"
#include "platform/host_start.h"
#include "platform/machine.h"

namespace {

constexpr char kUsage[] =
    "Usage: vlinstal\n"
    "\n"
    "Installs the package in the current directory: reads the script\n"
    "vlinstal.log and the pack it names, asks for the destination directory,\n"
    "copies the files there and carries out the script's user commands, on an\n"
    "80x25 text screen in the terminal.\n"
    "\n"
    "Environment:\n"
    "  VLINSTAL_DRIVES  the drives, as letter=folder pairs between semicolons,\n"
    "                   e.g. \"C=/srv/dos/c;D=/media/cd\"; unset, C: is the\n"
    "                   current directory\n"
    "\n"
    "Unattended use: when standard input is not a terminal its bytes are the\n"
    "keys; when standard output is not a terminal the final screen is written\n"
    "to it as text at the end.\n"
    "\n"
    "Exit status: 0 for every end the installer makes itself, 255 after\n"
    "Ctrl-Break (or input that ended while a key was awaited), 2 for a\n"
    "start-up error.\n"
    "\n"
    "Other arguments are ignored. See man vlinstal.\n";

constexpr char kVersion[] = "vlinstal 1.0.0\n";

// --help or --version, whichever comes first; nothing for anything else.
const char* Answer(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") return kUsage;
    if (argument == "--version") return kVersion;
  }
  return nullptr;
}

int RunOnThisProcess() {
  std::string error;
  auto setup = platform::HostSetup(error);
  std::unique_ptr<platform::Machine> machine;
  if (setup) machine = platform::Machine::Start(std::move(*setup), error);
  if (!machine) {
    std::fprintf(stderr, "vlinstal: %s\n", error.c_str());
    return 2;
  }
  int exitCode = 1;
  try {
    exitCode = RunInstaller(*machine);
  } catch (const platform::ProcessEnd& end) {
    exitCode = end.exitCode;
  } catch (const std::exception& failure) {
    machine->Finish();
    std::fprintf(stderr, "vlinstal: internal error: %s\n", failure.what());
    return 1;
  } catch (...) {
    machine->Finish();
    std::fputs("vlinstal: internal error\n", stderr);
    return 1;
  }
  machine->Finish();
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* answer = Answer(argc, argv)) {
    std::fputs(answer, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  try {
    return RunOnThisProcess();
  } catch (...) {
    std::fputs("vlinstal: internal error\n", stderr);
    return 1;
  }
}
