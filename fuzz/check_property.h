#pragma once
// The property that ties vlpack check to the installer: check runs the
// installer's own stages on drives whose writes go nowhere, so its run ends
// exactly as a real run of the same package on the same drives with the same
// keys, and check reports the error that says where the run stops exactly
// when that end is a failure message. Check's other errors are packages the
// installer completes, but not as their author meant (sizes against the
// total or the pack, the keyboard as the pack, a file written twice, a name
// that DOS cuts or that climbs out of the destination, commands without
// their comma or their closing character, a trailing space that turns a
// keyword into a file's name); they never come with a failure of their own.

#include <algorithm>
#include <string>

#include "installer/run.h"
#include "installer/run_observer.h"
#include "installer/stop_messages.h"
#include "vlpack/package_checks.h"

namespace vlfuzz {

// The message a real run stopped with.
class StopMessage final : public RunObserver {
 public:
  void Stopped(const Run& /*run*/, const common::ShortText& message) override { message_ = message; }
  const common::ShortText& Message() const { return message_; }

 private:
  common::ShortText message_;
};

// Empty when the property holds; dry: check's reading of the package, made
// before the real run on the same drives.
inline std::string CheckAgreesWithRun(const vlpack::Package& dry, int exitCode, const common::ShortText& message) {
  if (dry.end.exitCode != exitCode || !(dry.end.message == message))
    return "vlpack's run ended with " + std::to_string(dry.end.exitCode) + " \"" + dry.end.message.Str() +
           "\", the real one with " + std::to_string(exitCode) + " \"" + message.Str() + "\"";
  const bool shortPack = exitCode == kExitShortPack;
  if ((exitCode != kExitComplete && !shortPack) || message.Empty()) return {};  // Ctrl-Break, Esc: no package fault
  const std::vector<vlpack::Finding> findings = vlpack::FindingsOf(dry, {});
  // The installer's exit code 8 and check's error for a short pack go
  // together, where the pack is a file (check cannot know what the keyboard
  // would give).
  const bool toldShort = std::any_of(findings.begin(), findings.end(), [](const vlpack::Finding& f) {
    return f.error && f.message.find("fewer than the sizes need") != std::string::npos;
  });
  if (message == kCompleteMessage && dry.packLength && shortPack != toldShort)
    return shortPack ? "the run ends with exit code 8 and vlpack check finds no short pack"
                     : "vlpack check finds a short pack and the run ends with exit code 0";
  const auto stops = std::count_if(findings.begin(), findings.end(), [](const vlpack::Finding& f) { return f.stops; });
  const bool failed = !(message == kCompleteMessage);
  if (stops > 1) return "vlpack check gives more than one error that stops the run";
  if (failed != (stops == 1))
    return failed ? "the run stops with \"" + message.Str() + "\" and vlpack check gives no error for it"
                  : "the run completes and vlpack check says it stops";
  return {};
}

}  // namespace vlfuzz
