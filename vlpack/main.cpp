// vlpack: the package tool for authors of vlinstal packages.

#include <iostream>
#include <string>
#include <vector>

#include "vlpack/command_line.h"
#include "vlpack/commands.h"
#include "vlinstal_version.h"

int main(int argc, char** argv) {
  // With argc 0 both ends of the range are argv and the vector is empty; a fixed step of 1 would
  // put the start past the end.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.empty()) {
    std::cerr << "vlpack: needs a command: build, check or list\n\n" << vlpack::Usage("");
    return vlpack::kWrongUsage;
  }
  const std::string& command = args.front();
  // args is not empty here, so begin() + 1 is valid; "vlpack list pkg" leaves just "pkg" for the
  // command.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << vlpack::Usage("");
    return vlpack::kSuccess;
  }
  if (command == "--version") {
    std::cout << "vlpack " << VLINSTAL_VERSION << "\n";
    return vlpack::kSuccess;
  }
  if (command == "build") return vlpack::BuildCommand(rest, std::cout, std::cerr);
  if (command == "check") return vlpack::CheckCommand(rest, std::cout, std::cerr);
  if (command == "list") return vlpack::ListCommand(rest, std::cout, std::cerr);
  // Unlike requested help, this usage goes to the error stream.
  std::cerr << "vlpack: unknown command \"" << command << "\"\n\n" << vlpack::Usage("");
  return vlpack::kWrongUsage;
}
