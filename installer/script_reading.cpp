#include "installer/script_reading.h"

#include <cstdint>

#include "common/whole_number.h"

void ReadScriptLine(Run& run) { run.ScriptLine = run.InstallScript.ReadLine(); }

std::int32_t ReadScriptNumber(Run& run) {
  const std::int32_t number = run.InstallScript.ReadNumber();
  run.InstallScript.SkipLine();
  return number;
}

MarkerSearch SkipToMarker(Run& run, const ShortText& marker) {
  for (;;) {
    // Reads give empty lines without advancing while a failure is pending and
    // after the script's end: either way the marker can no longer come.
    if (run.PendingIo.Pending()) return MarkerSearch::kReadFailed;
    if (run.InstallScript.LinesEnded()) return MarkerSearch::kScriptEnded;
    ReadScriptLine(run);
    if (run.PendingIo.Pending()) return MarkerSearch::kReadFailed;
    if (run.ScriptLine.Contains(marker.View())) return MarkerSearch::kFound;
  }
}

ShortText ValueText(const ShortText& line) {
  const std::size_t equals = line.Find('=');
  if (equals == 0) return {};
  return line.From(static_cast<long>(equals) + 1);
}

std::int32_t ParseWholeNumber(const ShortText& text) { return ParseWholeNumberText(text.View()).value_or(0); }
