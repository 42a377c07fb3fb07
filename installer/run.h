#pragma once
// The run: every state item that lives from the installer's start to its
// end, named once and read or written directly by the stages. A run starts
// from zero; two runs share nothing.

#include <cstdint>

#include "common/pending_io_status.h"
#include "common/short_text.h"
#include "common/text_file.h"
#include "installer/run_report.h"
#include "platform/machine.h"
#include "screen/text_screen.h"

class RunObserver;

struct Run {
  explicit Run(platform::Machine& machine);

  platform::Machine& Pc;
  RunObserver* Observer = nullptr;  // told of each step; none in a real run
  common::PendingIoStatus PendingIo;
  TextScreen Screen;

  // The main sequence's state.
  common::TextFile InstallScript;   // "vlinstal.log", read once, forward
  common::ShortText ScriptLine;     // the script line read last
  int ScriptLineNumber = 0;         // the line of the script it began on, counted from 1
  common::ShortText DataFileName;   // the pack file's name; empty when the script gives none
  common::ShortText InstallTitle;
  std::int32_t TotalBytes = 0;
  common::ShortText InstallDir;     // the destination as typed
  common::ShortText DirSeparator;   // "\" or empty
  common::TextFile PackFile;

  // The file transfer's state.
  std::int32_t BytesDone = 0;
  std::int32_t NextProgressMark = 0;
  common::TextFile TargetFile;

  // The user script's state.
  common::TextFile AuxFile;

  // What the run tells on standard error after its end.
  RunReport Report;
};

// The installer's whole run on a machine; returns the exit code
// (installer/exit_codes.h, 3 to 7 for the stops, 8 for a short pack, 255
// after Ctrl-Break). An observer, when given, is told of each step; a
// report, when given, receives what the run tells after its end.
int RunInstaller(platform::Machine& machine, RunObserver* observer = nullptr, RunReport* report = nullptr);

// The stages, each called once by the main sequence.
void MainSequence(Run& run);
// Shows the message and ends the process with the message's exit code.
[[noreturn]] void StopInstall(Run& run, const common::ShortText& message);
