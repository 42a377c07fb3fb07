#pragma once
// The keyboard buffer as the BIOS keeps it: keystrokes decoded from the
// input's bytes, the shift state of the keystroke at its head, and the
// Ctrl-Break request.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/input_source.h"
#include "platform/key_decoder.h"
#include "platform/keystroke.h"

namespace platform {

class Keyboard {
 public:
  explicit Keyboard(InputSource& input);

  // Takes in what the input holds, waiting up to timeoutMs (negative: no
  // limit) for the first byte. Completes a lone ESC when its short wait has
  // passed. Returns false when the input has ended and nothing more can come.
  bool Pump(int timeoutMs);

  bool Waiting() const { return !buffer_.empty(); }
  KeyStroke Take();            // the head keystroke; only when Waiting()
  void Flush() { buffer_.clear(); }
  // The shift-state byte: the modifiers of the head keystroke (as if held
  // while it waited) and Caps Lock where the host can tell.
  std::uint8_t ShiftState() const;

  // Ctrl-Break: sets the request and puts the keystroke (0, 0) into the buffer.
  void RequestBreak();
  bool breakRequest = false;
  bool InputEnded() const { return ended_; }

  // The raw bytes that follow the last keystroke taken (CON reads):
  // keystrokes decoded but not yet taken are dropped, and in piped input an
  // LF right after the CR of an Enter belongs to that Enter. Waits for at
  // least one byte; 0 at the end of the input.
  std::size_t ReadRaw(std::uint8_t* buffer, std::size_t capacity);

 private:
  InputSource& input_;
  KeyDecoder decoder_;
  std::deque<KeyStroke> buffer_;
  bool ended_ = false;
};

}  // namespace platform
