#include <cstdint>

#include "common/directory_ops.h"
#include "installer/run.h"
#include "installer/run_observer.h"
#include "installer/script_markers.h"
#include "installer/script_reading.h"
#include "installer/stages.h"
#include "installer/stop_messages.h"
#include "installer/user_command.h"
#include "screen/progress_bar.h"

namespace {

constexpr std::int32_t kRedrawStep = 50000;

// 32-bit signed sums that wrap as a DOS program's long integers do, without
// undefined behaviour: add as unsigned, convert back.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

[[noreturn]] void StopCannotWrite(Run& run) {
  run.InstallScript.Close();
  run.PackFile.Close();
  StopInstall(run, kCannotWriteMessage);
}

// A directory that is there already, as on a reinstallation, counts as made;
// a failure pending from before stays pending for the next entry.
void DirectoryEntry(Run& run) {
  ReadScriptLine(run);
  const common::ShortText name = PathBelow(run.InstallDir, run.DirSeparator, run.ScriptLine);
  const bool wasPending = run.PendingIo.Pending();
  MakeDir(run.Pc.Fs(), run.PendingIo, name);
  // The name as the make-directory operation took it.
  if (!wasPending && run.PendingIo.Pending() && run.Pc.Fs().IsDirectory(common::DirNameTaken(name.View())))
    run.PendingIo.Read();
  if (run.Observer != nullptr)
    run.Observer->DirectoryEntry(run, run.ScriptLine, HandedName::OfDirectory(name), !run.PendingIo.Pending());
}

// Each byte past the pack's end was written as byte 26: no failure on the
// screen, but the end tells it (behaviour 31).
void NotePadding(Run& run) {
  RunReport& report = run.Report;
  const std::uint64_t missing = run.PackFile.BytesPastEnd();
  if (missing == report.packBytesMissing) return;
  if (report.packBytesMissing == 0) {
    report.packName = run.PackFile.Name().Cut(platform::kFileNameLength);
    report.firstPaddedFile = run.TargetFile.Name().Cut(platform::kFileNameLength);
  }
  report.packBytesMissing = missing;
}

// The file's bytes are the pack's next size bytes; the file system refuses
// to create the open script or pack, so the package can never be overwritten.
void FileEntry(Run& run) {
  const common::ShortText name = run.ScriptLine;
  const std::int32_t size = ReadScriptNumber(run);
  run.TargetFile.Assign(PathBelow(run.InstallDir, run.DirSeparator, name));
  run.TargetFile.Create();
  if (run.PendingIo.Read() != 0) StopCannotWrite(run);
  ProgressBar(run.Screen, run.TotalBytes, 1);
  if (size > 0) common::TextFile::Transfer(run.PackFile, run.TargetFile, size);
  NotePadding(run);
  run.TargetFile.Close();
  if (size > 0) run.BytesDone = WrappingAdd(run.BytesDone, size);
  if (run.Observer != nullptr) run.Observer->FileEntry(run, name, HandedName::OfFile(run.TargetFile.Name()), size);
}

// The mark moves one step per entry, however far the bytes are ahead of it.
void RedrawTest(Run& run) {
  if (run.BytesDone > run.NextProgressMark) {
    ProgressBar(run.Screen, run.TotalBytes, run.BytesDone);
    run.NextProgressMark = WrappingAdd(run.NextProgressMark, kRedrawStep);
  }
}

// A full bar promises that the copied files are on the disk.
void FinishTransfer(Run& run) {
  if (run.Pc.Fs().SyncChangedDrives() != platform::dos::kOk) StopCannotWrite(run);
  run.PackFile.Close();
  ProgressBar(run.Screen, run.TotalBytes, run.TotalBytes);
}

}  // namespace

void TransferFiles(Run& run) {
  run.NextProgressMark = 0;
  if (SkipToMarker(run, kEntriesBegin) != MarkerSearch::kFound) StopInstall(run, kLogCorruptMessage);
  for (;;) {
    // A script that ends before its end line would give empty entries for
    // ever; the empty entry's creation fails, and this stops the same way
    // even where it would not.
    if (!run.PendingIo.Pending() && run.InstallScript.LinesEnded()) StopCannotWrite(run);
    ReadScriptLine(run);
    if (EndsEntries(run.ScriptLine)) break;
    if (IsDirectoryEntry(run.ScriptLine))
      DirectoryEntry(run);
    else
      FileEntry(run);
    RedrawTest(run);
  }
  FinishTransfer(run);
}
