/*
 * Runs CheckPackage on a built folder and prints its findings, moving those on the user's script
 * lines back to the file they came from. Errors make the result false, warnings do not.
 */
#include "vlpack/build_findings.h"

#include <vector>

#include "vlpack/package_checks.h"

namespace vlpack {
namespace {

std::string Where(const Finding& finding, const UserLinesOrigin& origin) {
  if (finding.line >= origin.firstLine && finding.line < origin.firstLine + origin.count)
    return origin.shownFile + ", line " + std::to_string(finding.line - origin.firstLine + 1) + ": ";
  if (finding.line > 0) return "vlinstal.log:" + std::to_string(finding.line) + ": ";
  return "vlinstal.log: ";
}

}  // namespace

bool ShowPackageFindings(const std::filesystem::path& folder, const UserLinesOrigin& origin, bool dosNames,
                         std::ostream& err) {
  CheckOptions options;
  options.dosNames = dosNames;
  bool sound = true;
  for (const Finding& finding : CheckPackage(folder.string(), options)) {
    err << "vlpack: " << Where(finding, origin) << (finding.error ? "error: " : "warning: ") << finding.message
        << "\n";
    sound = sound && !finding.error;
  }
  return sound;
}

}  // namespace vlpack
