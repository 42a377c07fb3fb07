#pragma once
// A real terminal for end-to-end tests: one tmux server of its own (its
// socket in a temporary folder of its own, no configuration file, no status
// line) with one pane that runs a shell command. Keys go in as tmux key names
// or literal text; the picture comes back as cells and colours. The server is
// killed and its socket removed with the session, so tests run side by side
// and leave nothing behind.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ansi_screen.h"
#include "tests/support/temp_dir.h"

namespace test_support {

struct CommandResult {
  int status = -1;  // the exit code, or 128 + the signal that ended it
  std::string output;
};

// Runs a program (looked up on PATH) with arguments, no shell in between,
// standard input from /dev/null; collects standard output (and, when asked,
// standard error) and waits for the end.
CommandResult RunProgram(const std::vector<std::string>& argv, bool withStandardError = false);

// Polls a condition every few milliseconds until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20));

class TmuxSession {
 public:
  static bool Available();  // tmux can be run

  TmuxSession(int columns, int rows);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts the server and its pane, running the command line through sh.
  // False (with the reason in Error()) when tmux refuses.
  bool Start(const std::string& shellCommand);
  const std::string& Error() const { return error_; }

  // Keys by tmux's names ("Enter", "Escape", "Left", "C-c", "a").
  void SendKeys(const std::vector<std::string>& keys);
  // Text typed as it stands, UTF-8 included.
  void SendText(const std::string& text);
  void Resize(int columns, int rows);

  // The pane's size and contents as they are now.
  int Columns();
  int Rows();
  std::string CaptureText();  // plain text, no colours
  AnsiScreen Screen();        // cells, colours and the cursor
  // Waits until the screen shows a text somewhere (plain text).
  bool WaitForText(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20));

  std::string PaneTty();
  // A tmux format such as "#{pane_pid}", expanded for the pane.
  std::string Format(const std::string& format);

  // The server's socket (gone once the session is).
  const std::string& Socket() const { return socket_; }

  // A tmux command of this server with its arguments.
  CommandResult Tmux(std::vector<std::string> arguments);

 private:
  TempDir socketDir_;
  std::string socket_;
  int columns_;
  int rows_;
  bool started_ = false;
  std::string error_;
};

}  // namespace test_support
