// vlpack check: runs the installer on the package, on drives whose writes go
// nowhere, and reports what will go wrong, each fault with its line in
// vlinstal.log.

#include <algorithm>
#include <filesystem>

#include "vlpack/command_line.h"
#include "vlpack/commands.h"
#include "vlpack/destination_option.h"
#include "vlpack/package_checks.h"

namespace vlpack {
namespace {

void Report(const std::vector<Finding>& findings, std::ostream& out) {
  int errors = 0;
  for (const Finding& finding : findings) {
    out << "vlinstal.log:";
    if (finding.line > 0) out << finding.line << ":";
    out << (finding.error ? " error: " : " warning: ") << finding.message << "\n";
    errors += finding.error ? 1 : 0;
  }
  const auto warnings = static_cast<int>(findings.size()) - errors;
  out << errors << (errors == 1 ? " error, " : " errors, ") << warnings << (warnings == 1 ? " warning" : " warnings")
      << "\n";
}

}  // namespace

int CheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> rest = args;
  CheckOptions options;
  options.dosNames = TakeFlag(rest, "--dos-names");
  Arguments parsed;
  std::string error;
  if (!ParseArguments(rest, {"installdir"}, parsed, error) || (!parsed.help && parsed.positional.size() != 1)) {
    err << "vlpack check: " << (error.empty() ? "needs one PACKAGE_DIR" : error) << "\n" << Usage("check");
    return kWrongUsage;
  }
  if (parsed.help) {
    out << Usage("check");
    return kSuccess;
  }
  if (parsed.options.contains("installdir")) options.installDir = parsed.options["installdir"];
  if (const std::string problem = InstallDirProblem(options.installDir); !problem.empty()) {
    err << "vlpack check: " << problem << "\n";
    return kWrongUsage;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(parsed.positional[0], ec)) {
    err << "vlpack check: \"" << parsed.positional[0] << "\" is not a folder\n";
    return kFailed;
  }
  const std::vector<Finding> findings = CheckPackage(parsed.positional[0], options);
  Report(findings, out);
  const bool failed = std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.error; });
  return failed ? kFailed : kSuccess;
}

}  // namespace vlpack
