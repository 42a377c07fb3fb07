/*
 * Parses the arguments, answers --help, then checks the destination and last the package's place.
 * The first step that ends the command gives its exit code; an empty result lets the caller go on
 * with the filled line.
 */
#include "vlpack/package_command_line.h"

#include <filesystem>
#include <system_error>

#include "vlpack/command_line.h"
#include "vlpack/commands.h"

namespace vlpack {

std::optional<int> ReadPackageCommandLine(const std::string& command, const std::vector<std::string>& args,
                                          std::ostream& out, std::ostream& err, PackageCommandLine& line) {
  const std::string prefix = "vlpack " + command + ": ";
  Arguments parsed;
  std::string error;
  // Help lifts the demand for one PACKAGE. When parsing succeeds but the count is wrong, error is
  // empty and the fixed text stands in.
  if (!ParseArguments(args, {"installdir"}, parsed, error) || (!parsed.help && parsed.positional.size() != 1)) {
    err << prefix << (error.empty() ? "needs one PACKAGE" : error) << "\n" << Usage(command);
    return kWrongUsage;
  }
  if (parsed.help) {
    out << Usage(command);
    return kSuccess;
  }
  if (parsed.options.contains("installdir")) line.installDir = parsed.options["installdir"];
  if (const std::string problem = InstallDirProblem(line.installDir); !problem.empty()) {
    err << prefix << problem << "\n";
    return kWrongUsage;
  }
  line.package = parsed.positional[0];
  std::error_code ec;
  // The error_code forms do not throw; a path that is absent fails both tests.
  if (!std::filesystem::is_directory(line.package, ec) && !std::filesystem::is_regular_file(line.package, ec)) {
    err << prefix << "\"" << line.package << "\" is neither a folder nor an image or archive\n";
    return kFailed;
  }
  return std::nullopt;
}

}  // namespace vlpack
