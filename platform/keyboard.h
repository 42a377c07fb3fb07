#pragma once
// The keyboard buffer as the BIOS keeps it: keystrokes decoded from the
// input's bytes, the shift state of the keystroke at its head, and the
// Ctrl-Break request.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/input_source.h"
#include "platform/key_decoder.h"
#include "platform/keystroke.h"

namespace platform {

class Keyboard {
 public:
  // Milliseconds on a clock that never goes back; the host's monotonic one
  // unless the caller brings its own (tests step it by hand).
  using Clock = std::function<std::int64_t()>;
  static std::int64_t SteadyMs();

  explicit Keyboard(InputSource& input, Clock clock = SteadyMs);

  // Takes in what the input holds, waiting up to timeoutMs (negative: no
  // limit) for the first byte. Completes a lone ESC when its short wait has
  // passed. Returns false when the input has ended and nothing more can come.
  // Reads nothing more while keystrokes wait, so unread input stays unread.
  bool Pump(int timeoutMs);

  bool Waiting() const { return !buffer_.empty(); }
  KeyStroke Take();            // the head keystroke; only when Waiting()
  void Flush();
  // The shift-state byte: the modifiers of the head keystroke (as if held
  // while it waited) and Caps Lock where the host can tell.
  std::uint8_t ShiftState() const;

  // Ctrl-Break: sets the request and puts the keystroke (0, 0) into the buffer.
  void RequestBreak();
  bool BreakRequested() const { return breakRequested_; }
  void ClearBreak() { breakRequested_ = false; }
  bool InputEnded() const { return ended_; }

  // The raw bytes that follow the last keystroke taken (CON reads):
  // keystrokes decoded but not yet taken are dropped, and in piped input an
  // LF right after the CR of an Enter belongs to that Enter. Waits for at
  // least one byte; 0 at the end of the input, and 0 too (with InputEnded()
  // still false) when a signal cut the wait short.
  std::size_t ReadRaw(std::uint8_t* buffer, std::size_t capacity);

 private:
  // Tells the decoder the time passed since the last look.
  void PassTime();
  void Decode();
  void Collect();
  void Drop(std::size_t rawBytes);
  void ForgetGarbage();

  InputSource& input_;
  bool breakRequested_ = false;
  KeyDecoder decoder_;
  std::deque<KeyDecoder::Decoded> buffer_;
  bool ended_ = false;
  // Every byte read and not yet accounted for by a keystroke taken; the
  // first `fed_` of them have gone through the decoder.
  std::string raw_;
  std::size_t fed_ = 0;
  // The last keystroke taken was Enter from a piped CR: an LF next is its own.
  bool afterPipedCr_ = false;
  Clock clock_;
  std::int64_t lastLookMs_;
};

}  // namespace platform
