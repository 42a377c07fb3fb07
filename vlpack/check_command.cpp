// vlpack check: runs the installer on the package, on drives whose writes go
// nowhere, and reports what will go wrong, each fault with its line in
// vlinstal.log.

#include <algorithm>

#include "vlpack/command_line.h"
#include "vlpack/commands.h"
#include "vlpack/package_checks.h"
#include "vlpack/package_command_line.h"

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
  PackageCommandLine line;
  if (const auto code = ReadPackageCommandLine("check", rest, out, err, line)) return *code;
  options.installDir = line.installDir;
  const std::vector<Finding> findings = CheckPackage(line.package, options);
  Report(findings, out);
  const bool failed = std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.error; });
  return failed ? kFailed : kSuccess;
}

}  // namespace vlpack
