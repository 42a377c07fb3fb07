#pragma once
// What a run tells a calling script on standard error once it has ended,
// below the picture: the screen itself stays as it always was.

#include <cstdint>
#include <string>
#include <vector>

#include "common/short_text.h"
#include "installer/user_command.h"
#include "platform/refusal.h"

// A user command that failed (behaviour 32): the line of the script it
// stands on, the names it acted on as it named them, and why it failed.
struct FailedCommand {
  int line = 0;
  UserCommand command = UserCommand::kNone;
  common::ShortText name;   // the file moved, or appended to
  common::ShortText other;  // the name it was to get, or the line appended
  platform::Refusal why = platform::Refusal::kNone;
};

struct RunReport {
  // A pack shorter than its sizes (behaviour 31): the bytes written as byte
  // 26 in place of the missing ones, the pack, and the first file they went to.
  std::uint64_t packBytesMissing = 0;
  common::ShortText packName;
  common::ShortText firstPaddedFile;
  // The user commands that failed, in the order of the script; the screen
  // shows none of them.
  std::vector<FailedCommand> failedCommands;
};

// The report's lines, UTF-8 with control bytes made visible, without the
// program's name; none when there is nothing to tell.
std::vector<std::string> ReportLines(const RunReport& report);
