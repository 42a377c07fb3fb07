// The whole check of a package: its run, then every judgement of it.

#include <algorithm>
#include <limits>

#include "vlpack/package_checks.h"

namespace vlpack {

std::vector<Finding> FindingsOf(const Package& package, const CheckOptions& options) {
  std::vector<Finding> findings;
  // The checks below judge what a run did, and here no run took place, so this finding stands
  // alone.
  if (!package.startError.empty()) {
    findings.emplace_back(0, true, "the package cannot be read: " + package.startError);
    findings.back().stops = true;
    return findings;
  }
  CheckStop(package, findings);
  CheckInstallInfo(package, findings);
  CheckSizes(package, findings);
  CheckEntries(package, findings);
  if (options.dosNames) CheckShortNames(package, findings);
  CheckCommands(package, findings);
  // Both notes need a run that got to its end; one that stopped earlier has its reason from
  // CheckStop, and an absent user script would say nothing about it.
  if (package.userSearch == MarkerSearch::kScriptEnded && package.entriesRead &&
      package.end.phase == RunEnd::Phase::kDone)
    findings.emplace_back(0, false, "no line holds \"[userscript begin]\": no user command runs");
  else if (package.userSearch == MarkerSearch::kFound && !package.userEnded && package.end.phase == RunEnd::Phase::kDone)
    findings.emplace_back(package.userBegins, false,
                          "no line holds \"[userscript end]\": the user script that begins here ends with the file");
  // In the order of the lines; what concerns the package as a whole comes last.
  constexpr int kLast = std::numeric_limits<int>::max();
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    return (a.line == 0 ? kLast : a.line) < (b.line == 0 ? kLast : b.line);
  });
  return findings;
}

std::vector<Finding> CheckPackage(const std::string& place, const CheckOptions& options) {
  return FindingsOf(ReadPackage(place, options.installDir), options);
}

}  // namespace vlpack
