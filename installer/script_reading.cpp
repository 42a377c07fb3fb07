#include "installer/script_reading.h"

#include <cstdint>

#include "common/whole_number.h"
#include "installer/run_observer.h"
#include "installer/script_markers.h"

namespace {

// The line the script's reading stands on.
int CurrentLine(const Run& run) { return static_cast<int>(run.InstallScript.LineEndsPassed() + 1); }

// Reads lines until one passes the test.
template <class Test>
MarkerSearch SearchLine(Run& run, const Test& passes) {
  for (;;) {
    // Reads give empty lines without advancing while a failure is pending and
    // after the script's end: either way the line can no longer come.
    if (run.PendingIo.Pending()) return MarkerSearch::kReadFailed;
    if (run.InstallScript.LinesEnded()) return MarkerSearch::kScriptEnded;
    ReadScriptLine(run);
    if (run.PendingIo.Pending()) return MarkerSearch::kReadFailed;
    if (passes(run.ScriptLine)) return MarkerSearch::kFound;
  }
}

}  // namespace

void ReadScriptLine(Run& run) {
  const int line = CurrentLine(run);
  run.ScriptLine = run.InstallScript.ReadLine();
  run.ScriptLineNumber = line;
  if (run.Observer != nullptr) run.Observer->LineRead(run, line);
}

std::int32_t ReadScriptNumber(Run& run) {
  const bool wasPending = run.PendingIo.Pending();
  const std::int32_t number = run.InstallScript.ReadNumber();
  const int line = CurrentLine(run);  // the token has no line end in it
  const bool refused = !wasPending && run.PendingIo.Pending();
  run.InstallScript.SkipLine();
  if (run.Observer != nullptr) run.Observer->NumberRead(run, number, line, refused);
  return number;
}

MarkerSearch SkipToMarker(Run& run, const common::ShortText& marker) {
  const MarkerSearch result =
      SearchLine(run, [&marker](const common::ShortText& line) { return HoldsMarker(line, marker.View()); });
  if (run.Observer != nullptr) run.Observer->MarkerSearched(run, marker, result);
  return result;
}

MarkerSearch SkipToLine(Run& run, bool (*passes)(const common::ShortText& line)) { return SearchLine(run, passes); }

common::ShortText ValueText(const common::ShortText& line) {
  const std::size_t equals = line.Find('=');
  if (equals == 0) return {};
  return line.From(static_cast<long>(equals) + 1);
}

std::int32_t ParseWholeNumber(const common::ShortText& text) { return common::ParseWholeNumberText(text.View()).value_or(0); }
