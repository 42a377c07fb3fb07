#pragma once
// Where the keyboard's bytes come from: the terminal in raw mode, piped
// standard input, or a test's bytes (which behave as piped input).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class InputSource {
 public:
  struct Result {
    std::size_t count = 0;  // bytes read; 0 when the wait ran out or a signal came
    bool ended = false;     // the input has ended (never for a terminal)
  };
  virtual ~InputSource() = default;
  // Waits up to timeoutMs (negative: no limit) for input, then reads what is
  // there, at most capacity bytes. Returns early, with nothing, when a signal
  // arrives, so the caller can act on it.
  virtual Result Read(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) = 0;
  // A terminal sends LF as Ctrl+J and needs the short wait for a lone ESC;
  // piped input takes LF as Enter and ends a lone ESC at its end.
  virtual bool IsTerminal() const = 0;
  // Caps Lock, where the host can tell (the Linux console); false elsewhere.
  virtual bool CapsLockOn() const { return false; }
  // A descriptor whose becoming readable ends a wait early, as a signal
  // does (the signal watch's wake pipe); -1: none.
  virtual void WakeOn(int /*fd*/) {}
};

// A test's keystrokes: the bytes as if piped, then the end of the input.
std::unique_ptr<InputSource> MemoryInput(std::string bytes);
// A host descriptor (standard input): a terminal or a pipe or file.
std::unique_ptr<InputSource> DescriptorInput(int fd, bool terminal);

}  // namespace platform
