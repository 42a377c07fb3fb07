#pragma once
// A program on a pseudo-terminal of the test's own: the slave is its
// controlling terminal, its standard input and its standard output, and it
// starts with the signal dispositions and mask the test asks for (as a
// shell's background job or nohup would leave them). The test holds the
// master: it may read what the program sends, or read nothing at all, as a
// stalled connection does.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <vector>

namespace test_support {

struct PtyChildOptions {
  std::vector<std::string> argv;     // the program and its arguments
  std::string directory;             // its current directory
  std::vector<std::string> environment{"TERM=xterm"};  // all it gets
  std::vector<int> ignored{};        // signals it starts with ignored
  std::vector<int> blocked{};        // signals it starts with blocked
  std::string standardError{};       // a file for its standard error; empty: /dev/null
};

class PtyChild {
 public:
  PtyChild();  // the pty, 80 x 25
  ~PtyChild();  // the program killed (when it still runs) and reaped
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Fills the way from the slave to the master until nothing more fits, so
  // that the program's first write to its terminal would wait for ever.
  void FillOutput();
  // Starts the program; false when it could not be.
  bool Start(const PtyChildOptions& options);

  pid_t Pid() const { return pid_; }
  int Master() const { return master_; }
  // The terminal's modes now, as the program's own terminal has them.
  termios Modes() const;
  // Waits until the program catches sig (its handlers are in place).
  bool WaitUntilCatching(int sig, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Waits until the terminal has left its modes at start (raw mode is on).
  bool WaitUntilModesChange(const termios& before, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The wait status of the program's end, or -1 when it did not end in time
  // (it is killed then).
  int WaitStatus(std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  int master_ = -1;
  int slave_ = -1;
  int filler_ = -1;  // what FillOutput wrote through
  pid_t pid_ = -1;
  bool reaped_ = false;
};

bool SameModes(const termios& a, const termios& b);
// Fills the way from a pty's slave to its master until nothing more fits,
// through a description of the slave of its own that does not block; that
// descriptor, for the caller to close (-1 when none could be opened).
int FillTowardsMaster(int slave);
// What a pty's master has been sent so far, each read waiting up to waitMs.
std::string DrainMaster(int master, int waitMs = 0);
// The wait status of a child's end, or -1 when it did not end in time (it
// is killed and reaped then).
int WaitForEnd(pid_t child, std::chrono::milliseconds timeout);

}  // namespace test_support
