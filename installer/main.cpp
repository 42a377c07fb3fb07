// The program's start: the arguments read before anything else, then the
// machine of this process and the installer's run on it.

#include <cstdio>
#include <exception>
#include <span>

#include "installer/arguments.h"
#include "installer/exit_codes.h"
#include "installer/run.h"
#include "installer/visible_bytes.h"
#include "platform/host_start.h"
#include "platform/machine.h"
#include "vlinstal_version.h"

namespace {

// Answer prints this through fputs, so a percent sign would need no doubling. The exit statuses
// listed here have to stay in step with installer/exit_codes.h and kStopEnds.
constexpr char kUsage[] =
    "Usage: vlinstal [--from PATH] [--dir DESTINATION]\n"
    "       vlinstal --help | --version\n"
    "\n"
    "Installs the package in the current directory (or at PATH): reads the\n"
    "script vlinstal.log and the pack it names, asks for the destination\n"
    "directory, copies the files there and carries out the script's user\n"
    "commands, on an 80x25 text screen in the terminal.\n"
    "\n"
    "  --from PATH        starts there instead of the current directory: a DOS\n"
    "                     path of a mapped drive (A:, D:\\INSTALL), or a host\n"
    "                     folder, disk image, CD image or archive (also\n"
    "                     --from=PATH); one that no drive maps or holds gets\n"
    "                     the first free letter from A:\n"
    "  --dir DESTINATION  types DESTINATION and Enter into the input box, as\n"
    "                     the user would (also --dir=DESTINATION); one that\n"
    "                     the box would not take whole (empty, over 40\n"
    "                     characters, a character its filter drops) is a\n"
    "                     usage error\n"
    "\n"
    "  cd ~/dos/c && vlinstal --from ~/floppies/disk1.img --dir 'C:\\GAME'\n"
    "                     installs from a floppy image (drive A:) into the\n"
    "                     emulator's C: (the current directory)\n"
    "\n"
    "Environment:\n"
    "  VLINSTAL_DRIVES  the drives, as letter=target pairs between semicolons,\n"
    "                   e.g. \"C=/srv/dos/c;A=disk1.img;D=game.iso\"; a target\n"
    "                   that is a file is a read-only drive over that image or\n"
    "                   archive (FAT, ISO 9660, ZIP, 7z, LHA, CAB, tar); unset,\n"
    "                   C: is the current directory\n"
    "\n"
    "Unattended use: when standard input is not a terminal its bytes are the\n"
    "keys; when standard output is not a terminal the final screen is written\n"
    "to it as text at the end.\n"
    "\n"
    "Exit status: 0 \"Installation complete !\", 1 Esc, 3 \"Log-file not found !\",\n"
    "4 \"Log-file corrupt !\", 5 \"Could not create directory !\", 6 \"Pak-file\n"
    "not found !\", 7 \"Can't write to disk !\", 8 \"Installation complete !\"\n"
    "over a pack shorter than its sizes (the missing bytes written as byte 26,\n"
    "said on standard error), 2 a start-up or usage error, 255 Ctrl-Break (or\n"
    "input that ended while a key was awaited).\n"
    "\n"
    "See man vlinstal.\n";

// VLINSTAL_VERSION has to be a string literal, since adjacent literals join into one text here.
constexpr char kVersion[] = "vlinstal " VLINSTAL_VERSION " (the screens of VELMORA INSTALL V1.30)\n";

// Returns the exit code, so a caller can report and leave in one statement.
[[nodiscard]] int StartError(const std::string& error) {
  std::fprintf(stderr, "vlinstal: %s\n", VisibleBytes(error).c_str());
  return kExitStartError;
}

// Below the picture, once the terminal is restored.
void WriteReport(const RunReport& report) {
  // The lines come with their names already passed through VisibleBytes by ReportLines, so they
  // are printed as they are.
  for (const std::string& line : ReportLines(report)) std::fprintf(stderr, "vlinstal: %s\n", line.c_str());
}

// Sets up the host, starts the machine and runs the installer on it. Once the machine has started,
// Finish comes before each message written here, and an internal error returns without the report.
int RunOnThisProcess(const Arguments& arguments) {
  std::string error;
  auto setup = platform::HostSetup(error);
  std::unique_ptr<platform::Machine> machine;
  if (setup) {
    // Both changes must be made before the setup is moved into Start. The input is given up to
    // WithTypedDir, and what that returns takes its place.
    setup->input = WithTypedDir(arguments, std::move(setup->input));
    setup->from = arguments.from;
    machine = platform::Machine::Start(std::move(*setup), error);
  }
  // One check serves both failures: without a setup Start is not called and the pointer stays
  // null, and a failed Start leaves it null as well.
  if (!machine) return StartError(error);
  int exitCode = kExitInternal;
  RunReport report;
  try {
    exitCode = RunInstaller(*machine, nullptr, &report);
  } catch (const platform::ProcessEnd& end) {
    // RunInstaller already turns a ProcessEnd from the main sequence into its return value. One
    // thrown outside that, such as while the Run is being built, would land here, with the report
    // still empty.
    exitCode = end.exitCode;
  } catch (const std::exception& failure) {
    machine->Finish();
    std::fprintf(stderr, "vlinstal: internal error: %s\n", failure.what());
    return kExitInternal;
  } catch (...) {
    machine->Finish();
    std::fputs("vlinstal: internal error\n", stderr);
    return kExitInternal;
  }
  // Reached after a normal return and after a ProcessEnd alike. The report has to wait for this
  // call, or its lines would mix with the picture.
  machine->Finish();
  WriteReport(report);
  return exitCode;
}

// The usage or the version on standard output.
int Answer(const char* text) {
  std::fputs(text, stdout);
  // Output may sit in the buffer until now, so a write error such as a full disk can first show at
  // the flush; it then gives the start error's code instead of 0.
  return std::fflush(stdout) == 0 ? kExitComplete : kExitStartError;
}

}  // namespace

int main(int argc, char** argv) {
  // Drops the program's name: an argc of 3 gives two words. An argc of 0 is legal and gives an
  // empty span; without the test, argc - 1 would turn into a huge size.
  const std::span<const char* const> words(argv + (argc > 0 ? 1 : 0), argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
  const Arguments arguments = ReadArguments(words);
  // Help, version and wrong usage are answered before any host setup, so they work where a machine
  // could not start.
  switch (arguments.asked) {
    case Arguments::Asked::kHelp: return Answer(kUsage);
    case Arguments::Asked::kVersion: return Answer(kVersion);
    case Arguments::Asked::kWrong:
      std::fprintf(stderr, "vlinstal: %s\n", arguments.wrong.c_str());
      return kExitStartError;
    case Arguments::Asked::kRun: break;
  }
  // Takes what the handlers in RunOnThisProcess do not cover: exceptions from the setup, the
  // start, Finish or the writing of the report.
  try {
    return RunOnThisProcess(arguments);
  } catch (...) {
    std::fputs("vlinstal: internal error\n", stderr);
    return kExitInternal;
  }
}
