#pragma once
// What a package will do wrong, judged from what its run did: the findings
// of vlpack check, also for vlpack build to print after a build.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vlpack/destination_option.h"
#include "vlpack/package_reading.h"

namespace vlpack {

struct CheckOptions {
  std::string installDir = kDefaultInstallDir;  // typed into the input box: a text it takes whole (UTF-8)
  bool dosNames = false;               // warn of names without an 8.3 form
};

// Runs the installer on the package in the host folder, image or archive
// and judges it; the findings come in the order of their lines, the
// package's own last.
std::vector<Finding> CheckPackage(const std::string& place, const CheckOptions& options = {});
std::vector<Finding> FindingsOf(const Package& package, const CheckOptions& options);

// Where and why the run stopped with a failure message.
void CheckStop(const Package& package, std::vector<Finding>& findings);
// The install-info lines: comments, lines without a key, lines with several,
// numbers, the title's width; and the script's line ends.
void CheckInstallInfo(const Package& package, std::vector<Finding>& findings);
// The sizes against totalbytes= and the pack's length.
void CheckSizes(const Package& package, std::vector<Finding>& findings);
// Names: empty, trailing spaces, the DOS cuts, climbing out of the
// destination, folders not made, repeats; with dosNames, the 8.3 forms.
void CheckEntries(const Package& package, std::vector<Finding>& findings);
void CheckShortNames(const Package& package, std::vector<Finding>& findings);
// Where a DOS name lies, upper-cased with "." and ".." applied, for
// comparing names; and the places of the entries the run made.
std::optional<std::string> PlaceKey(const common::ShortText& name);
std::set<std::string> PlacesMade(const Package& package);
// The user commands' arguments as the installer cuts them.
void CheckCommands(const Package& package, std::vector<Finding>& findings);

}  // namespace vlpack
