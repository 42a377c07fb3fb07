#pragma once
// Turns terminal bytes into PC keystrokes (character code, scan code, the
// modifiers held). Pure: feed it bytes, tell it when the short wait after a
// lone ESC has passed, take the keystrokes out.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/keystroke.h"

namespace platform {

class KeyDecoder {
 public:
  // On a terminal LF is Ctrl+J; in piped input LF (and CR LF) is one Enter.
  explicit KeyDecoder(bool terminal) : terminal_(terminal) {}

  void Feed(std::uint8_t byte);
  // The short wait after a pending ESC passed with no byte (or the input
  // ended): a lone ESC becomes the Esc key, an unfinished sequence is dropped.
  void TimedOut();
  // True while a prefix (ESC, a partial sequence or UTF-8 character) waits
  // for more bytes.
  bool Pending() const { return !partial_.empty(); }
  bool HasKey() const { return !keys_.empty(); }
  KeyStroke TakeKey();
  void Clear();

 private:
  bool terminal_;
  std::string partial_;
  std::deque<KeyStroke> keys_;
  bool lastWasCr_ = false;
};

}  // namespace platform
