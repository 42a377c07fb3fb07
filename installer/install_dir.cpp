#include "common/directory_ops.h"
#include "installer/exit_codes.h"
#include "installer/run.h"
#include "installer/stages.h"
#include "installer/stop_messages.h"
#include "platform/dos_path.h"
#include "screen/input_box.h"

namespace {

// The characters before the last separator, \ or / as every path takes
// either (behaviour 26); empty when there is none or when it is the first
// character.
common::ShortText CutLastName(const common::ShortText& path) {
  return common::ShortText(platform::FolderPart(path.View()));
}

// One pass at making the destination: true when it exists now (it was there
// or this pass made it), false when this pass made one of its three nearest
// parents instead, so that a further pass gets one level further. Stops the
// run when none of them can be made. A pass makes at most one directory, so
// passes always come to an end.
bool InstallDirExistsAfterOnePass(Run& run) {
  platform::DosFs& fs = run.Pc.Fs();
  ChangeDir(fs, run.PendingIo, run.InstallDir);
  if (run.PendingIo.Read() == 0) return true;
  MakeDir(fs, run.PendingIo, run.InstallDir);
  if (run.PendingIo.Read() == 0) return true;
  common::ShortText parent = run.InstallDir;
  for (int level = 0; level < 3; ++level) {
    parent = CutLastName(parent);
    MakeDir(fs, run.PendingIo, parent);
    if (run.PendingIo.Read() == 0) return false;  // one level fewer is missing: try again
  }
  StopInstall(run, kNoDirectoryMessage);
}

}  // namespace

void CreateInstallDir(Run& run) {
  const InputBoxResult answer = InputBox(run.Screen, "Please enter directory to install the files :");
  if (answer.cancelled) run.Pc.EndProcess(kExitEscaped);
  run.InstallDir = answer.text;
  const common::ShortText savedDir = common::CurrentDir(run.Pc.Fs());
  while (!InstallDirExistsAfterOnePass(run)) {
  }
  // A failure to get back stays pending: the pack file's opening reports it.
  ChangeDir(run.Pc.Fs(), run.PendingIo, savedDir);
}
