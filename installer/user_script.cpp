#include "installer/run.h"
#include "installer/run_observer.h"
#include "installer/script_markers.h"
#include "installer/script_reading.h"
#include "installer/stages.h"
#include "installer/stop_messages.h"
#include "installer/user_command.h"

namespace {

// The destination as the run holds it.
Destination DestinationOf(const Run& run) { return {run.InstallDir, run.DirSeparator}; }

// The drives the moves and appends changed must be on the disk before the
// run reports completion.
void FlushUserChanges(Run& run) {
  if (run.Pc.Fs().SyncChangedDrives() == platform::dos::kOk) return;
  run.InstallScript.Close();
  StopInstall(run, kCannotWriteMessage);
}

// A command done, or failed: the screen shows nothing of it, the report at
// the end tells a failure and why (behaviour 32).
void Done(Run& run, UserCommand command, bool done, const common::ShortText& name, const common::ShortText& other) {
  if (!done) run.Report.failedCommands.push_back({run.ScriptLineNumber, command, name, other, run.Pc.Fs().LastRefusal()});
  if (run.Observer != nullptr) run.Observer->UserLine(run, command, done);
}

}  // namespace

void MoveCommand(Run& run, const common::ShortText& line) {
  const MoveArguments move = CutMove(line, DestinationOf(run));
  run.AuxFile.Assign(move.oldName);
  run.AuxFile.Rename(move.newName);
  const bool done = run.PendingIo.Read() == 0;  // a failed move is passed over
  Done(run, UserCommand::kMove, done, move.oldName, move.newName);
}

// Appends to an existing file only. Whatever fails, nothing stays pending,
// so the commands after it still run.
void AddIniCommand(Run& run, const common::ShortText& line) {
  const AddIniArguments add = CutAddIni(line, DestinationOf(run));
  run.AuxFile.Assign(add.fileName);
  run.AuxFile.OpenAppend();
  run.AuxFile.WriteLine(add.line);
  run.AuxFile.Close();
  const bool done = run.PendingIo.Read() == 0;
  Done(run, UserCommand::kAddIni, done, add.fileName, add.line);
}

void RunUserScript(Run& run) {
  switch (SkipToMarker(run, kUserScriptBegins)) {
    case MarkerSearch::kFound:
      break;
    case MarkerSearch::kScriptEnded:
      FlushUserChanges(run);
      return;
    case MarkerSearch::kReadFailed:
      StopInstall(run, kLogCorruptMessage);
  }
  for (;;) {
    if (run.PendingIo.Pending()) StopInstall(run, kLogCorruptMessage);
    if (run.InstallScript.LinesEnded()) break;
    ReadScriptLine(run);
    if (run.PendingIo.Pending()) StopInstall(run, kLogCorruptMessage);
    const common::ShortText& line = run.ScriptLine;
    if (EndsUserScript(line)) break;
    switch (CommandOf(line)) {
      case UserCommand::kMove:
        MoveCommand(run, line);
        break;
      case UserCommand::kAddIni:
        AddIniCommand(run, line);
        break;
      case UserCommand::kNone:
        break;
    }
  }
  FlushUserChanges(run);
}
