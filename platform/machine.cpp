#include "platform/machine.h"

#include "platform/display.h"
#include "platform/recording_drive.h"
#include "platform/signal_watch.h"
#include "platform/start_place.h"
#include "platform/table_drives.h"
#include "platform/teletype.h"
#include "platform/terminal.h"

namespace platform {
namespace {

// How long the last picture may still take to reach the terminal once an
// end by a signal is pending.
constexpr std::int64_t kEndGraceMs = 500;

}  // namespace

Machine::Machine() = default;

Machine::~Machine() {
  // A run that ends without Finish (an unexpected error) still leaves the
  // terminal as it found it.
  if (terminal_) terminal_->Restore();
}

std::unique_ptr<Machine> Machine::Start(MachineSetup setup, std::string& error) {
  std::unique_ptr<Machine> machine(new Machine());
  // Where the run starts is settled first: --from may map a letter.
  DriveTable& table = setup.drives;
  std::optional<StartPlace> place;
  if (setup.from) {
    place = PlaceOfFrom(table, *setup.from, setup.hostCwd, error);
  } else if (auto start = DosFs::StartOnHost(table, setup.hostCwd, error)) {
    place = StartPlace{std::move(*start), {}};
  }
  if (!place) return nullptr;
  auto drives = TableDrives(table, error);
  if (!drives) return nullptr;
  if (setup.recordChanges) drives = Recordings(*drives, setup.emptyDrives);
  machine->fs_ = DosFsAt(std::move(*drives), std::move(*place), setup.from.value_or(""), error);
  if (!machine->fs_) return nullptr;
  machine->fs_->AttachConsole(machine.get());
  machine->input_ = setup.input ? std::move(setup.input) : MemoryInput("");
  machine->keyboard_ = std::make_unique<Keyboard>(*machine->input_);

  const bool inputIsTerminal = machine->input_->IsTerminal() && setup.inputFd >= 0;
  const bool drawn = setup.outputForm == OutputForm::kPicture;
  const int ttyFd = inputIsTerminal ? setup.inputFd : (drawn ? setup.outputFd : -1);
  if (ttyFd >= 0) machine->terminal_ = std::make_unique<Terminal>(ttyFd);
  if (setup.outputFd >= 0) machine->display_ = Display::For(setup.outputForm, setup.outputFd, setup.colours, setup.textFd);
  // The handlers go in before raw mode, so that no end finds it on and
  // unwatched.
  if (ttyFd >= 0 || setup.outputFd >= 0) {
    machine->signals_ =
        std::make_unique<SignalWatch>(machine->terminal_.get(), machine->display_ ? machine->display_->RestoreFd() : -1);
    machine->input_->WakeOn(machine->signals_->WakeFd());
    if (machine->display_) machine->display_->WakeOn(machine->signals_->WakeFd());
  }
  if (machine->terminal_) machine->terminal_->EnterRaw();
  return machine;
}

void Machine::ServiceSignals() {
  if (!signals_ || !signals_->AnythingArrived()) return;
  const SignalsSeen seen = signals_->Take();
  if (seen.interrupt) keyboard_->RequestBreak();
  if (seen.continued && terminal_) terminal_->EnterRaw();
  if ((seen.continued || seen.resized) && display_) display_->Repaint();
  if (seen.terminate != 0) {
    endBy_ = seen.terminate;
    Finish();
  }
}

void Machine::Refresh() {
  lookedInVain_ = false;
  ServiceSignals();
  if (display_) display_->Refresh(video_);
}

void Machine::ServeWhileBusy() { Refresh(); }

void Machine::ShowLine(std::string_view text) {
  if (display_) display_->ShowLine(text);
}

void Machine::Flush() {
  ServiceSignals();
  if (display_) display_->Flush(video_);
}

int Machine::WaitLimitMs() const { return display_ ? display_->WaitLimitMs() : -1; }

bool Machine::KeyWaiting() {
  Flush();
  // The first look after anything else comes back at once. A loop that goes
  // on polling learns nothing new before a byte, a signal, a lone ESC's end
  // or a frame that is due: its next look waits until one of them, and the
  // loop costs nothing meanwhile.
  keyboard_->Pump(keyboard_->Waiting() || !lookedInVain_ ? 0 : WaitLimitMs());
  ServiceSignals();
  // The end of piped input while keys are polled is a Ctrl-Break, once: the
  // (0, 0) it leaves is what a polling loop then sees.
  if (!keyboard_->Waiting() && keyboard_->InputEnded() && !endOfInputBroke_) {
    endOfInputBroke_ = true;
    keyboard_->RequestBreak();
  }
  lookedInVain_ = !keyboard_->Waiting();
  return !lookedInVain_;
}

KeyStroke Machine::ReadKeyStroke() {
  lookedInVain_ = false;
  for (;;) {
    Flush();
    if (keyboard_->Waiting()) return keyboard_->Take();
    if (keyboard_->InputEnded()) {
      // Nothing more can come: a Ctrl-Break, so that no wait lasts for ever.
      keyboard_->RequestBreak();
      continue;
    }
    keyboard_->Pump(WaitLimitMs());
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
  if (display_) {
    display_->Finish(video_);
    SendRest();
  }
  if (terminal_) terminal_->Restore();
  if (display_) {
    display_->WriteText(video_);
    SendRest();
  }
  NoteEnd();
  signals_.reset();
  if (endBy_ != 0) SignalWatch::EndBySignal(endBy_);
}

void Machine::NoteEnd() {
  if (!signals_ || !signals_->AnythingArrived()) return;
  const int sig = signals_->Take().terminate;  // which also empties the wake pipe
  if (endBy_ == 0) endBy_ = sig;
}

void Machine::SendRest() {
  std::int64_t deadline = -1;
  while (display_->Sending()) {
    NoteEnd();
    int wait = -1;
    if (endBy_ != 0) {
      const std::int64_t now = Keyboard::SteadyMs();
      if (deadline < 0) deadline = now + kEndGraceMs;
      if (now >= deadline) return;
      wait = static_cast<int>(deadline - now);
    }
    display_->SendWaiting(wait);
  }
}

void Machine::EndByBreak(const std::function<void(std::string_view)>& write) {
  ClearBreak();
  FlushKeys();
  write("^C\r\n");
  EndProcess(kBreakExitCode);
}

void Machine::EndConsoleByBreak() {
  EndByBreak([this](std::string_view text) {
    for (const char byte : text) TeletypeWrite(video_, static_cast<std::uint8_t>(byte));
  });
}

void Machine::ConsoleWrite(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) TeletypeWrite(video_, bytes[i]);
  Refresh();
  if (BreakRequested()) EndConsoleByBreak();
}

std::size_t Machine::ConsoleRead(std::uint8_t* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  for (;;) {
    Flush();
    const std::size_t got = keyboard_->ReadRaw(buffer, capacity);
    if (got > 0) return got;
    // Nothing: the end of the input, or a wait cut short by a signal.
    ServiceSignals();
    if (keyboard_->BreakRequested() && !keyboard_->InputEnded()) EndConsoleByBreak();
    if (keyboard_->InputEnded()) return 0;
  }
}

}  // namespace platform
