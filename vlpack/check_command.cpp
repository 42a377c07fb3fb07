// vlpack check: reads a package as the installer would and reports what
// will go wrong, each fault with its line in vlinstal.log.

#include <algorithm>
#include <filesystem>
#include <limits>

#include "vlpack/command_line.h"
#include "vlpack/commands.h"
#include "vlpack/package_checks.h"
#include "vlpack/package_reading.h"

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
  Arguments parsed;
  std::string error;
  if (!ParseArguments(args, {}, parsed, error) || (!parsed.help && parsed.positional.size() != 1)) {
    err << "vlpack check: " << (error.empty() ? "needs one PACKAGE_DIR" : error) << "\n" << Usage("check");
    return kWrongUsage;
  }
  if (parsed.help) {
    out << Usage("check");
    return kSuccess;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(parsed.positional[0], ec)) {
    err << "vlpack check: \"" << parsed.positional[0] << "\" is not a folder\n";
    return kFailed;
  }
  const Package package = ReadPackage(parsed.positional[0]);
  std::vector<Finding> findings = package.findings;
  CheckSizes(package, findings);
  CheckEntries(package, findings);
  CheckCommands(package, findings);
  // In the order of the lines; what concerns the package as a whole comes last.
  constexpr int kLast = std::numeric_limits<int>::max();
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    return (a.line == 0 ? kLast : a.line) < (b.line == 0 ? kLast : b.line);
  });
  Report(findings, out);
  const bool failed = std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.error; });
  return failed ? kFailed : kSuccess;
}

}  // namespace vlpack
