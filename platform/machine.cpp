#include "platform/machine.h"

#include "platform/display.h"
#include "platform/host_folder_drive.h"
#include "platform/recording_drive.h"
#include "platform/teletype.h"
#include "platform/terminal.h"

namespace platform {
namespace {

// KeyWaiting is polled in loops: a short wait there keeps them off the CPU
// without making them slow. A wait for a keystroke wakes now and then on its
// own as well, so a signal that slips in just before it is not left waiting.
constexpr int kPollWaitMs = 10;
constexpr int kKeyWaitMs = 500;

}  // namespace

Machine::Machine() = default;

Machine::~Machine() {
  // A run that ends without Finish (an unexpected error) still leaves the
  // terminal as it found it.
  if (terminal_) terminal_->Restore();
}

std::unique_ptr<Machine> Machine::Start(MachineSetup setup, std::string& error) {
  std::unique_ptr<Machine> machine(new Machine());
  auto drives = HostFolderDrives(setup.drives, error);
  if (!drives) return nullptr;
  auto start = DosFs::StartOnHost(setup.drives, setup.hostCwd, error);
  if (!start) return nullptr;
  if (setup.recordChanges) drives = Recordings(*drives, setup.emptyDrives);
  machine->fs_ = DosFs::Over(std::move(*drives), std::move(*start));
  machine->fs_->AttachConsole(machine.get());
  machine->input_ = setup.input ? std::move(setup.input) : MemoryInput("");
  machine->keyboard_ = std::make_unique<Keyboard>(*machine->input_);

  const bool inputIsTerminal = machine->input_->IsTerminal() && setup.inputFd >= 0;
  const int ttyFd = inputIsTerminal ? setup.inputFd : (setup.outputIsTerminal ? setup.outputFd : -1);
  if (ttyFd >= 0) {
    machine->terminal_ = std::make_unique<Terminal>(ttyFd);
    machine->terminal_->EnterRaw();
  }
  if (setup.outputFd >= 0) {
    machine->display_ = setup.outputIsTerminal ? Display::OnTerminal(setup.outputFd, setup.colours, setup.textFd)
                                               : Display::AsText(setup.outputFd);
  }
  if (ttyFd >= 0 || setup.outputFd >= 0) {
    machine->signals_ = std::make_unique<SignalWatch>(machine->terminal_.get(),
                                                      setup.outputIsTerminal ? setup.outputFd : -1);
  }
  return machine;
}

void Machine::ServiceSignals() {
  if (!signals_ || !signals_->AnythingArrived()) return;
  const SignalsSeen seen = signals_->Take();
  if (seen.interrupt) keyboard_->RequestBreak();
  if (seen.continued && terminal_) terminal_->EnterRaw();
  if ((seen.continued || seen.resized) && display_) display_->Repaint();
  if (seen.terminate != 0) {
    Finish();
    SignalWatch::EndBySignal(seen.terminate);
  }
}

void Machine::Refresh() {
  ServiceSignals();
  if (display_) display_->Refresh(video_);
}

void Machine::ServeWhileBusy() { Refresh(); }

void Machine::Flush() {
  ServiceSignals();
  if (display_) display_->Flush(video_);
}

bool Machine::KeyWaiting() {
  Flush();
  keyboard_->Pump(keyboard_->Waiting() ? 0 : kPollWaitMs);
  ServiceSignals();
  // The end of piped input while keys are polled is a Ctrl-Break, once: the
  // (0, 0) it leaves is what a polling loop then sees.
  if (!keyboard_->Waiting() && keyboard_->InputEnded() && !endOfInputBroke_) {
    endOfInputBroke_ = true;
    keyboard_->RequestBreak();
  }
  return keyboard_->Waiting();
}

KeyStroke Machine::ReadKeyStroke() {
  for (;;) {
    Flush();
    if (keyboard_->Waiting()) return keyboard_->Take();
    if (keyboard_->InputEnded()) {
      // Nothing more can come: a Ctrl-Break, so that no wait lasts for ever.
      keyboard_->RequestBreak();
      continue;
    }
    keyboard_->Pump(kKeyWaitMs);
  }
}

std::uint8_t Machine::ShiftState() {
  keyboard_->Pump(0);
  return keyboard_->ShiftState();
}

bool Machine::BreakRequested() {
  ServiceSignals();
  return keyboard_->BreakRequested();
}

void Machine::ClearBreak() { keyboard_->ClearBreak(); }

void Machine::FlushKeys() { keyboard_->Flush(); }

void Machine::EndProcess(int exitCode) { throw ProcessEnd{exitCode}; }

void Machine::Finish() {
  if (finished_) return;
  finished_ = true;
  if (display_) display_->Finish(video_);
  if (terminal_) terminal_->Restore();
  signals_.reset();
}

void Machine::EndByBreak() {
  ClearBreak();
  FlushKeys();
  for (std::uint8_t byte : {std::uint8_t{'^'}, std::uint8_t{'C'}, std::uint8_t{13}, std::uint8_t{10}})
    TeletypeWrite(video_, byte);
  EndProcess(255);
}

void Machine::ConsoleWrite(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) TeletypeWrite(video_, bytes[i]);
  Refresh();
  if (BreakRequested()) EndByBreak();
}

std::size_t Machine::ConsoleRead(std::uint8_t* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  for (;;) {
    Flush();
    const std::size_t got = keyboard_->ReadRaw(buffer, capacity);
    if (got > 0) return got;
    // Nothing: the end of the input, or a wait cut short by a signal.
    ServiceSignals();
    if (keyboard_->BreakRequested() && !keyboard_->InputEnded()) EndByBreak();
    if (keyboard_->InputEnded()) return 0;
  }
}

}  // namespace platform
