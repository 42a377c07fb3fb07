#include "installer/run.h"

#include <memory>

Run::Run(platform::Machine& machine)
    : Pc(machine),
      Screen(machine, PendingIo),
      InstallScript(machine.Fs(), PendingIo),
      PackFile(machine.Fs(), PendingIo),
      TargetFile(machine.Fs(), PendingIo),
      AuxFile(machine.Fs(), PendingIo) {}

int RunInstaller(platform::Machine& machine, RunObserver* observer, RunReport* report) {
  // The run holds four file buffers and many texts: keep it off the stack.
  auto run = std::make_unique<Run>(machine);
  run->Observer = observer;
  int exitCode = 0;
  try {
    MainSequence(*run);
  } catch (const platform::ProcessEnd& end) {
    exitCode = end.exitCode;
  }
  if (report != nullptr) *report = run->Report;
  return exitCode;
}
