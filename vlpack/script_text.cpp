/*
 * Composes the whole script as one string: install info, entries, then user script, each between
 * its markers. Values go in as the plan gives them, without checks.
 */
#include "vlpack/script_text.h"

#include "installer/install_info_keys.h"
#include "installer/script_markers.h"

namespace vlpack {
namespace {

void Line(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

}  // namespace

std::string ComposeScript(const ScriptPlan& plan) {
  std::string out;
  Line(out, kInstallInfoBegins);
  Line(out, std::string(kInstallTitleKey) + plan.title);
  Line(out, std::string(kDataFileKey) + plan.dataFile);
  Line(out, std::string(kTotalBytesKey) + std::to_string(plan.totalBytes));
  Line(out, kInstallInfoEnds);
  Line(out, kEntriesBegin);
  // A folder takes two lines, keyword and name. All folders precede the files, so no file comes
  // before the folder it lies in.
  for (const std::string& folder : plan.folders) {
    Line(out, kDirectoryKeyword);
    Line(out, folder);
  }
  for (const ScriptPlan::File& file : plan.files) {
    Line(out, file.name);
    Line(out, std::to_string(file.size));
  }
  Line(out, kEntriesEnd);
  Line(out, kUserScriptBegins);
  for (const std::string& line : plan.userLines) Line(out, line);
  Line(out, kUserScriptEnds);
  return out;
}

}  // namespace vlpack
