#pragma once
// The stand-in PC: the DOS file system, video memory, keyboard and display of
// one run, and the end of the process. A run owns one Machine; two machines
// share nothing, so tests can drive whole runs side by side in one process.

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/colours.h"
#include "platform/dos_fs.h"
#include "platform/drive_table.h"
#include "platform/input_source.h"
#include "platform/keyboard.h"
#include "platform/keystroke.h"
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
  std::unique_ptr<InputSource> input;   // the keys
  int inputFd = -1;                     // their descriptor: put in raw mode when input is a terminal
  // Where the picture goes: a terminal (drawn while running), a file or pipe
  // (the final screen as text at exit), or -1 for nowhere (tests).
  int outputFd = -1;
  bool outputIsTerminal = false;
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

  // The keyboard as the BIOS offers it. KeyWaiting takes in pending input and
  // never blocks for long nor spins the CPU; ReadKeyStroke waits (showing the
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
  // At the very end, after ProcessEnd was caught: the last picture shown and
  // the terminal restored (cursor below the picture), or the final screen
  // written as text.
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
  [[noreturn]] void EndByBreak();

  std::unique_ptr<DosFs> fs_;
  VideoMemory video_;
  std::unique_ptr<InputSource> input_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<SignalWatch> signals_;
  bool endOfInputBroke_ = false;  // KeyWaiting turned the end of input into a break
  bool finished_ = false;
};

}  // namespace platform
