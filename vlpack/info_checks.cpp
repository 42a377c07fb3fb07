// The install-info lines as the installer took them, and the script's line
// ends: the keys come from the installer's own KeysOf.

#include "common/whole_number.h"
#include "installer/script_reading.h"
#include "vlpack/name_reasons.h"
#include "vlpack/package_checks.h"
#include "vlpack/shown_text.h"

namespace vlpack {
namespace {

// The names come in this fixed order, not the order on the line, joined by " and " when there are
// several.
std::string KeyNames(const InstallInfoKeys& keys) {
  std::string names;
  for (const auto& [held, name] : {std::pair{keys.dataFile, kDataFileKey}, std::pair{keys.installTitle, kInstallTitleKey},
                                   std::pair{keys.totalBytes, kTotalBytesKey}}) {
    if (!held) continue;
    names += names.empty() ? "" : " and ";
    names += name;
  }
  return names;
}

int KeyCount(const InstallInfoKeys& keys) {
  return static_cast<int>(keys.dataFile) + static_cast<int>(keys.installTitle) + static_cast<int>(keys.totalBytes);
}

// A comment's keys and end marker are still recorded in info.keys, which is how a setting lost to
// a "#" can be told from a plain remark; the latter gets no finding.
void CheckComment(const InfoLine& info, std::vector<Finding>& findings) {
  if (KeyCount(info.keys) > 0)
    findings.emplace_back(info.line, false, "the line holds a \"#\", so it is a comment and its key is ignored");
  if (info.keys.endsSection)
    findings.emplace_back(info.line, false, "the line holds a \"#\", so it does not end the install-info section");
}

// One value is cut from the line, whatever number of keys it holds, so all its keys share it. At
// most one finding results: no key, several keys, or a bad totalbytes=.
void CheckKeys(const InfoLine& info, std::vector<Finding>& findings) {
  const common::ShortText value = ValueText(info.text);
  const bool number = common::ParseWholeNumberText(value.View()).has_value();
  const int count = KeyCount(info.keys);
  if (count == 0) {
    // The end marker and empty lines rightly hold no key, so they pass in silence.
    if (!info.keys.endsSection && !info.text.Empty())
      findings.emplace_back(info.line, false,
                            "the line holds no key (datafile=, installtitle=, totalbytes=) and is ignored");
    return;
  }
  // With datafile= and totalbytes= both held the count is 2; a value that is no number is then
  // told in this finding, and the return keeps it from being reported twice.
  if (count > 1) {
    findings.emplace_back(info.line, false,
                          "the line holds " + KeyNames(info.keys) + ": the installer takes its value " +
                              Quoted(value.View()) + " for each" +
                              (info.keys.totalBytes && !number ? ", and as totalbytes= it reads as 0" : ""));
    return;
  }
  if (info.keys.totalBytes && !number)
    findings.emplace_back(info.line, true,
                          "totalbytes= " + Quoted(value.View()) + " is not a whole number; it reads as 0");
}

}  // namespace

void CheckInstallInfo(const Package& package, std::vector<Finding>& findings) {
  if (package.loneLineFeed != 0)
    findings.emplace_back(package.loneLineFeed, false,
                          "an LF without a CR before it: the installer ends lines at a CR alone and reads the LF as "
                          "part of the line (write CR LF line ends)");
  int titleLine = 0;
  for (const InfoLine& info : package.infoLines) {
    if (info.keys.comment) CheckComment(info, findings);
    else CheckKeys(info, findings);
    if (!info.keys.comment && info.keys.installTitle) titleLine = info.line;
  }
  if (package.titleOverFrame)
    findings.emplace_back(titleLine, false,
                          "the title " + Quoted(package.title.View()) + " is " + std::to_string(package.title.Length()) +
                              " characters long: it runs over the frame of the title box as the installer draws it");
}

}  // namespace vlpack
