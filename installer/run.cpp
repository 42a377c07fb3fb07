#include "installer/run.h"

#include <memory>

Run::Run(platform::Machine& machine)
    : Pc(machine),
      Screen(machine, PendingIo),
      InstallScript(machine.Fs(), PendingIo),
      PackFile(machine.Fs(), PendingIo),
      TargetFile(machine.Fs(), PendingIo),
      AuxFile(machine.Fs(), PendingIo) {}

int RunInstaller(platform::Machine& machine, RunObserver* observer) {
  // The run holds four file buffers and many texts: keep it off the stack.
  auto run = std::make_unique<Run>(machine);
  run->Observer = observer;
  try {
    MainSequence(*run);
  } catch (const platform::ProcessEnd& end) {
    return end.exitCode;
  }
  return 0;
}
