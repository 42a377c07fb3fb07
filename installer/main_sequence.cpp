#include <cstdint>

#include "common/rounding.h"
#include "installer/exit_codes.h"
#include "installer/install_info_keys.h"
#include "installer/run.h"
#include "installer/run_observer.h"
#include "installer/script_markers.h"
#include "installer/script_reading.h"
#include "installer/stages.h"
#include "installer/stop_messages.h"
#include "installer/user_command.h"
#include "screen/box_glyphs.h"
#include "screen/message_box.h"
#include "screen/screen_geometry.h"
#include "screen/title_screen.h"

namespace {

int ExitCodeOf(const common::ShortText& message) {
  for (const auto& end : kStopEnds)
    if (message == end.message) return end.exitCode;
  return kExitInternal;
}

// The title goes centred into row 6 of the title frame, over what is there.
void ShowTitle(Run& run) {
  const auto length = static_cast<std::int64_t>(run.InstallTitle.Length());
  std::int64_t column = kCentreColumn - common::RoundQuotient(length, 2);
  if (column < 1) column = 1;  // a title reaching past the left edge starts there
  SetCursor(run.Screen, static_cast<int>(column), 6);
  WriteText(run.Screen, run.InstallTitle);
  ShowAsLine(run.Screen, std::string(kTitleHeading) + " " + run.InstallTitle.Str());
}

[[noreturn]] void StopCorrupt(Run& run) { StopInstall(run, kLogCorruptMessage); }

// The install-info section's lines up to the one that ends it. A script
// that ends, or whose read fails, inside the section can never end it.
void ReadInstallInfoLines(Run& run) {
  for (;;) {
    if (run.PendingIo.Pending() || run.InstallScript.LinesEnded()) StopCorrupt(run);
    ReadScriptLine(run);
    common::ShortText& line = run.ScriptLine;
    const InstallInfoKeys keys = KeysOf(line);
    if (keys.comment) {
      if (run.Observer != nullptr) run.Observer->InstallInfoLine(run, keys);
      continue;
    }
    if (keys.dataFile) run.DataFileName = ValueText(line);
    if (keys.installTitle) {
      run.InstallTitle = ValueText(line);
      ShowTitle(run);
    }
    if (keys.totalBytes) {
      line = ValueText(line);
      run.TotalBytes = ParseWholeNumber(line);
    }
    if (run.Observer != nullptr) run.Observer->InstallInfoLine(run, keys);
    if (keys.endsSection) return;
  }
}

void OpenPackFile(Run& run) {
  run.PackFile.Assign(run.DataFileName);
  run.PackFile.OpenRead();
  if (run.PendingIo.Read() != 0) {
    run.InstallScript.Close();
    StopInstall(run, kPakNotFoundMessage);
  }
  if (run.Observer != nullptr) run.Observer->PackOpened(run);
}

// Restores the background pattern where the input box stood, from the
// start of row 13.
void RepaintLowerScreen(Run& run) {
  SetBackground(run.Screen, 0);
  SetForeground(run.Screen, 1);
  SetCursor(run.Screen, 1, 13);
  for (int i = 0; i < kRepaintedCells; ++i) WriteText(run.Screen, glyph::kMediumShade);
}

}  // namespace

void ReadInstallInfo(Run& run) {
  if (SkipToMarker(run, kInstallInfoBegins) != MarkerSearch::kFound) StopCorrupt(run);
  ReadInstallInfoLines(run);
}

void MainSequence(Run& run) {
  TitleScreen(run.Screen);
  SetBackground(run.Screen, 2);
  SetForeground(run.Screen, 15);
  run.InstallScript.Assign(kScriptFileName);
  run.InstallScript.OpenRead();
  if (run.PendingIo.Read() != 0) StopInstall(run, kLogNotFoundMessage);
  ReadInstallInfo(run);
  CreateInstallDir(run);
  OpenPackFile(run);
  RepaintLowerScreen(run);
  MessageBox(run.Screen, "Transferring Files to Harddisk...");
  // A drive root (C:\ or C:/) already ends in a separator; every other
  // destination gets one, so names never glue onto a typed APP or C:A.
  run.DirSeparator = SeparatorAfter(run.InstallDir);
  TransferFiles(run);
  RunUserScript(run);
  StopInstall(run, kCompleteMessage);
}

void StopInstall(Run& run, const common::ShortText& message) {
  // Every stop has read the status before its message; closing a file on the
  // way may still leave a code, and the box must be drawn all the same.
  run.PendingIo.Read();
  if (run.Observer != nullptr) run.Observer->Stopped(run, message);
  MessageBox(run.Screen, message);
  // A short pack completes on the screen, yet a calling script is told.
  const bool shortPack = message == kCompleteMessage && run.Report.packBytesMissing > 0;
  run.Pc.EndProcess(shortPack ? kExitShortPack : ExitCodeOf(message));
}
