/*
 * Runs child programs through a pipe and, on top of that, drives a private tmux server by running
 * one tmux client per request. Requests for the session go through Tmux, which adds the server's
 * socket, so Start has to come before keys, captures or formats mean anything. What the pane shows
 * is read anew on every call, and waiting is done by polling those captures.
 */
#include "tests/support/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <thread>

extern char** environ;

namespace test_support {
namespace {

constexpr const char* kSession = "e2e";

}  // namespace

CommandResult RunProgram(const std::vector<std::string>& argv, bool withStandardError) {
  CommandResult result;
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the child, except for the copies made by adddup2 as
  // its descriptors 1 and 2.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  if (withStandardError) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its own write end before reading, or the read below would never see the
  // end of the output.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    // The same code sh gives for a command it cannot find; Available() relies on it not being 0.
    result.status = 127;
    return result;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    // A read interrupted by a signal is tried again; the end of the output or another error ends
    // the loop.
    if (got > 0) result.output.append(buffer, static_cast<std::size_t>(got));
    else if (got == 0 || errno != EINTR) break;
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by signal 9 gives 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tested before the clock, so it runs at least once even with a timeout of
    // zero, and once more after the last sleep.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::Available() { return RunProgram({"tmux", "-V"}).status == 0; }

// socket_ is made from socketDir_, so the class must go on declaring socketDir_ first: members are
// constructed in the order of declaration.
TmuxSession::TmuxSession(int columns, int rows) : socket_(socketDir_ / "tmux"), columns_(columns), rows_(rows) {}

// The socket goes with its folder.
TmuxSession::~TmuxSession() {
  if (started_) Tmux({"kill-server"});
}

CommandResult TmuxSession::Tmux(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
  return RunProgram(arguments, true);
}

bool TmuxSession::Start(const std::string& shellCommand) {
  // The pane first runs a placeholder, so that the status line is off
  // before the real command sees the pane's size.
  const CommandResult made = Tmux({"new-session", "-d", "-s", kSession, "-x", std::to_string(columns_), "-y",
                                   std::to_string(rows_), "exec sleep 100000", ";", "set-option", "-g", "status",
                                   "off", ";", "respawn-pane", "-k", "-t", kSession, shellCommand});
  // Set even when tmux reports a failure: new-session may have started the server before a later
  // command of the list failed, and the destructor must then kill it.
  started_ = true;
  if (made.status != 0) error_ = "tmux failed: " + made.output;
  return made.status == 0;
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys", "-t", kSession};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Tmux(arguments);
}

void TmuxSession::SendText(const std::string& text) { Tmux({"send-keys", "-t", kSession, "-l", text}); }

void TmuxSession::Resize(int columns, int rows) {
  Tmux({"resize-window", "-t", kSession, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxSession::Format(const std::string& format) {
  std::string text = Tmux({"display-message", "-p", "-t", kSession, format}).output;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The leading 0 makes stoi give 0 instead of throwing when tmux prints nothing or an error
// message; "80" becomes "080", still 80 in base ten.
int TmuxSession::Columns() { return std::stoi("0" + Format("#{pane_width}")); }
int TmuxSession::Rows() { return std::stoi("0" + Format("#{pane_height}")); }
std::string TmuxSession::PaneTty() { return Format("#{pane_tty}"); }

std::string TmuxSession::CaptureText() { return Tmux({"capture-pane", "-p", "-N", "-t", kSession}).output; }

AnsiScreen TmuxSession::Screen() {
  // One tmux command list, so that the picture and the cursor are taken at
  // the same moment.
  const std::string output = Tmux({"capture-pane", "-p", "-e", "-N", "-t", kSession, ";", "display-message", "-p",
                                   "-t", kSession, "#{pane_width} #{pane_height} #{cursor_x} #{cursor_y}"})
                                 .output;
  std::string body = output;
  while (!body.empty() && body.back() == '\n') body.pop_back();
  // The numbers are the last line printed, so stripping the trailing newlines takes no blank row
  // from the picture above them.
  const std::size_t lastLine = body.rfind('\n');
  std::istringstream numbers(body.substr(lastLine == std::string::npos ? 0 : lastLine + 1));
  int width = 0, height = 0, x = -1, y = -1;
  numbers >> width >> height >> x >> y;
  // An error message from tmux yields no numbers, so the width stays 0 and the caller gets a fresh
  // screen of the size first asked for.
  if (width <= 0 || height <= 0) return AnsiScreen(columns_, rows_);
  AnsiScreen screen =
      AnsiScreen::Parse(std::string_view(body).substr(0, lastLine == std::string::npos ? 0 : lastLine), width, height);
  // tmux counts the cursor from 0, SetCursor from 1: tmux's 0 0 becomes (1, 1).
  screen.SetCursor(x + 1, y + 1);
  return screen;
}

bool TmuxSession::WaitForText(const std::string& text, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return CaptureText().find(text) != std::string::npos; }, timeout);
}

}  // namespace test_support
