#pragma once
// After a build, the package's own check on what was written: its warnings
// (and errors, which a built package should never have) are the build's, so
// that an author sees them without running check.

#include <filesystem>
#include <ostream>
#include <string>

namespace vlpack {

// Where the user commands came from: a finding on one of the script's lines
// firstLine .. firstLine + count - 1 is shown at its line in that file.
struct UserLinesOrigin {
  std::string shownFile;  // quoted, as messages show it
  int firstLine = 0;
  int count = 0;
};

// Shows the findings on err; false when one is an error.
// With dosNames, names without an 8.3 form are warned of too.
bool ShowPackageFindings(const std::filesystem::path& folder, const UserLinesOrigin& origin, bool dosNames,
                         std::ostream& err);

}  // namespace vlpack
