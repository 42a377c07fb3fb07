#include "installer/run_report.h"

#include "installer/visible_bytes.h"
#include "platform/cp437.h"

namespace {

std::string Shown(const common::ShortText& name) {
  return "\"" + VisibleBytes(platform::Cp437ToUtf8(name.View())) + "\"";
}

}  // namespace

std::vector<std::string> ReportLines(const RunReport& report) {
  std::vector<std::string> lines;
  if (report.packBytesMissing > 0)
    lines.push_back((report.packName.Empty() ? std::string("standard input, the pack of a script that names none,")
                                             : "the pack " + Shown(report.packName)) +
                    " lacked " + std::to_string(report.packBytesMissing) +
                    (report.packBytesMissing == 1 ? " byte: " : " bytes: ") + Shown(report.firstPaddedFile) +
                    " was the first file padded with byte 26");
  return lines;
}
