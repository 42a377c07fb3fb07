#pragma once
// The stand-in PC: the DOS file system, video memory, keyboard and display of
// one run, and the end of the process. A run owns one Machine; two machines
// share nothing, so tests can drive whole runs side by side in one process.

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/break_exit_code.h"
#include "platform/colours.h"
#include "platform/dos_fs.h"
#include "platform/drive_table.h"
#include "platform/input_source.h"
#include "platform/keyboard.h"
#include "platform/keystroke.h"
#include "platform/output_form.h"
#include "platform/video_memory.h"

namespace platform {

class Display;      // the terminal presenter, or the text dump at exit
class Terminal;     // the tty's modes
class SignalWatch;  // the process's signals while a real run goes on

// Thrown by EndProcess: the stand-in for DOS ending the process. The run's
// top level catches it and turns it into the exit code.
struct ProcessEnd {
  int exitCode = 0;
};

struct MachineSetup {
  DriveTable drives;
  // For a tool that learns what a run would do by running it: every drive
  // is a recording over the table's (reads from below, every change kept in
  // memory), and each letter set in emptyDrives that the table leaves
  // unmapped is a recording over an empty drive.
  bool recordChanges = false;
  std::bitset<kDriveCount> emptyDrives;
  std::string hostCwd;                  // the process's current directory, as a host path
  // Where the run starts instead of on hostCwd (--from, behaviour 29): a DOS
  // path of a mapped drive, or a host folder, image or archive.
  std::optional<std::string> from;
  std::unique_ptr<InputSource> input;   // the keys
  int inputFd = -1;                     // their descriptor: put in raw mode when input is a terminal
  // Where the picture goes, in the form outputForm says, or -1 for nowhere
  // (tests).
  int outputFd = -1;
  OutputForm outputForm = OutputForm::kText;
  Colours colours = Colours::kSixteen;  // COLORTERM and NO_COLOR say which
  // Where the final screen also goes as text, when the picture is drawn on
  // the controlling terminal while standard output is a pipe or a file.
  int textFd = -1;
};

class Machine final : public ConsoleDevice {
 public:
  // Returns nothing, with a message in error, when the drives or the current
  // directory cannot be set up.
  static std::unique_ptr<Machine> Start(MachineSetup setup, std::string& error);
  ~Machine() override;

  DosFs& Fs() { return *fs_; }
  VideoMemory& Video() { return video_; }
  Keyboard& Keys() { return *keyboard_; }

  // Shows what changed on the display when the refresh pace allows; cheap
  // enough to call after every write.
  void Refresh();
  void Beep() { ++video_.beeps; }
  // One line of the run as plain lines (CP437 text), on a terminal that
  // cannot draw; nowhere else.
  void ShowLine(std::string_view text);

  // The keyboard as the BIOS offers it. KeyWaiting shows the picture and
  // takes in pending input; called again with nothing done in between (a
  // loop that polls it), it waits until something can have changed (a byte,
  // a signal, a lone ESC's end, a frame that is due), so that such a loop
  // never spins the CPU. ReadKeyStroke waits for a keystroke (showing the
  // picture first). At the end of piped input a wait is a Ctrl-Break.
  bool KeyWaiting();
  KeyStroke ReadKeyStroke();
  std::uint8_t ShiftState();
  // Ctrl-Break: SIGINT on the terminal, or the end of piped input while a key
  // is awaited.
  bool BreakRequested();
  void ClearBreak();
  void FlushKeys();

  // Ends the run with an exit code (throws ProcessEnd).
  [[noreturn]] void EndProcess(int exitCode);
  // Ctrl-Break's end, wherever the run meets it: the request cleared, the
  // keyboard emptied, "^C" and a line end written at the cursor by `write`
  // (the console's teletype, or the program's own cursor writing in its
  // colour), and the run ended with kBreakExitCode.
  [[noreturn]] void EndByBreak(const std::function<void(std::string_view)>& write);
  // At the very end, after ProcessEnd was caught: the last picture shown and
  // the terminal restored (cursor below the picture), then the final screen
  // written as text where it goes. An end by a signal that came meanwhile
  // (or that called it) then ends the process by that signal.
  void Finish();

  // ConsoleDevice: CON and the empty file name.
  void ConsoleWrite(const std::uint8_t* bytes, std::size_t count) override;
  std::size_t ConsoleRead(std::uint8_t* buffer, std::size_t capacity) override;
  // Between the pieces of a long copy: as Refresh.
  void ServeWhileBusy() override;

 private:
  Machine();
  // Acts on what the signal handlers saw: Ctrl-Break, a resize, a continue
  // after a stop, or a deadly signal (restore, then end by it).
  void ServiceSignals();
  void Flush();
  // How long a wait for input may last before the display needs the run.
  int WaitLimitMs() const;
  // What the display still holds for the terminal, waited for: as long as
  // it takes, but only a short while once an end by a signal is pending.
  void SendRest();
  // At the end, where only an end by a signal still counts: notes one that
  // came, and lets go of everything else the handlers told.
  void NoteEnd();
  // Ctrl-Break met by a CON read or write: "^C" as the console writes it.
  [[noreturn]] void EndConsoleByBreak();

  std::unique_ptr<DosFs> fs_;
  VideoMemory video_;
  std::unique_ptr<InputSource> input_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<SignalWatch> signals_;
  bool endOfInputBroke_ = false;  // KeyWaiting turned the end of input into a break
  bool lookedInVain_ = false;     // the last call was a KeyWaiting that found no key
  bool finished_ = false;
  int endBy_ = 0;  // the signal the run ends by, once one came
};

}  // namespace platform
