#include <cstdint>
#include <string>

#include "common/directory_ops.h"
#include "installer/run.h"
#include "installer/script_reading.h"
#include "installer/stages.h"
#include "screen/progress_bar.h"

namespace {

constexpr std::int32_t kRedrawStep = 50000;

// 32-bit signed sums that wrap as a DOS program's long integers do, without
// undefined behaviour: add as unsigned, convert back.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Whether a DOS name is an existing directory, found by changing into it on
// its own drive and back, so that no drive's current directory moves.
bool IsExistingDirectory(platform::DosFs& fs, const ShortText& name) {
  const std::string path(name.Cut(127).View());
  const int currentDrive = fs.CurrentDrive();
  const bool named = path.size() >= 2 && path[1] == ':';
  char letter = named ? path[0] : static_cast<char>('A' + currentDrive);
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (fs.SelectDrive(letter) != platform::dos::kOk) return false;
  const std::string before = fs.CurrentDir();
  const bool exists = fs.ChangeDir(path) == platform::dos::kOk;
  if (exists) fs.ChangeDir(before);
  fs.SelectDrive(static_cast<char>('A' + currentDrive));
  return exists;
}

[[noreturn]] void StopCannotWrite(Run& run) {
  run.InstallScript.Close();
  run.PackFile.Close();
  StopInstall(run, "Can't write to disk !");
}

// A directory that is there already, as on a reinstallation, counts as made;
// a failure pending from before stays pending for the next entry.
void DirectoryEntry(Run& run) {
  ReadScriptLine(run);
  const ShortText name = run.InstallDir + run.DirSeparator + run.ScriptLine;
  const bool wasPending = run.PendingIo.Pending();
  MakeDir(run.Machine.Fs(), run.PendingIo, name);
  if (!wasPending && run.PendingIo.Pending() && IsExistingDirectory(run.Machine.Fs(), name)) run.PendingIo.Read();
}

// The file's bytes are the pack's next size bytes; the file system refuses
// to create the open script or pack, so the package can never be overwritten.
void FileEntry(Run& run) {
  const ShortText name = run.ScriptLine;
  const std::int32_t size = ReadScriptNumber(run);
  run.TargetFile.Assign(run.InstallDir + run.DirSeparator + name);
  run.TargetFile.Create();
  if (run.PendingIo.Read() != 0) StopCannotWrite(run);
  ProgressBar(run.Screen, run.TotalBytes, 1);
  if (size > 0) TextFile::Transfer(run.PackFile, run.TargetFile, size);
  run.TargetFile.Close();
  if (size > 0) run.BytesDone = WrappingAdd(run.BytesDone, size);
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
  if (run.Machine.Fs().SyncChangedDrives() != platform::dos::kOk) StopCannotWrite(run);
  run.PackFile.Close();
  ProgressBar(run.Screen, run.TotalBytes, run.TotalBytes);
}

}  // namespace

void TransferFiles(Run& run) {
  run.NextProgressMark = 0;
  if (SkipToMarker(run, "[installscript]") != MarkerSearch::kFound) StopInstall(run, "Log-file corrupt !");
  for (;;) {
    // A script that ends before its end line would give empty entries for
    // ever; the empty entry's creation fails, and this stops the same way
    // even where it would not.
    if (!run.PendingIo.Pending() && run.InstallScript.LinesEnded()) StopCannotWrite(run);
    ReadScriptLine(run);
    if (run.ScriptLine == "[installscript end]") break;
    if (run.ScriptLine == "create dir")
      DirectoryEntry(run);
    else
      FileEntry(run);
    RedrawTest(run);
  }
  FinishTransfer(run);
}
