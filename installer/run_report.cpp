/*
 * Turns the finished run's report into text: first one line for a short pack, then one for each
 * failed user command in stored order. FailedLine builds the latter from the command's names and
 * the phrase from RefusalWords.
 */
#include "installer/run_report.h"

#include "installer/refusal_words.h"
#include "installer/visible_bytes.h"
#include "platform/cp437.h"

namespace {

std::string Shown(const common::ShortText& name) {
  // The conversion to UTF-8 comes first, as it expects the name's raw code page 437 bytes.
  return "\"" + VisibleBytes(platform::Cp437ToUtf8(name.View())) + "\"";
}

std::string FailedLine(const FailedCommand& failed) {
  std::string line = "line " + std::to_string(failed.line) + " of the script: ";
  switch (failed.command) {
    case UserCommand::kMove:
      // Without a comma the source is empty, whatever the disk says of it.
      if (failed.name.Empty()) return line + "the move names no source: it holds no comma between a source and a target";
      line += "moving " + Shown(failed.name) + " to " + Shown(failed.other);
      break;
    case UserCommand::kAddIni:
      // The order is reversed from a move's: other holds the appended line, name the file.
      line += "adding " + Shown(failed.other) + " to " + Shown(failed.name);
      break;
    case UserCommand::kNone:
      break;
  }
  return line + " failed: " + std::string(RefusalWords(failed.why, failed.command));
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
  for (const FailedCommand& failed : report.failedCommands) lines.push_back(FailedLine(failed));
  return lines;
}
