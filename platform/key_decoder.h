#pragma once
// Turns terminal bytes into PC keystrokes (character code, scan code, the
// modifiers held). Pure: feed it bytes, tell it how much time passed
// between them (the clock is the caller's), take the keystrokes out.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/keystroke.h"

namespace platform {

class KeyDecoder {
 public:
  // A keystroke and the count of input bytes it accounts for: its own
  // sequence and any bytes dropped since the keystroke before it.
  struct Decoded {
    KeyStroke key;
    std::size_t rawBytes = 0;
  };

  // On a terminal LF is Ctrl+J; in piped input LF (and CR LF) is one Enter.
  explicit KeyDecoder(bool terminal) : terminal_(terminal) {}

  // How long a prefix waits for its next byte: a lone ESC is Esc when
  // nothing follows within this time.
  static constexpr int kEscapeWaitMs = 50;
  // A pending prefix holds at most this many bytes: a longer sequence is no
  // key of any terminal, so it is passed over up to its final byte and
  // dropped, and a flood of garbage costs no memory.
  static constexpr std::size_t kLongestPrefix = 24;

  void Feed(std::uint8_t byte);
  // Milliseconds passed with no byte. Once a pending prefix has waited
  // kEscapeWaitMs since its last byte, it ends as TimedOut ends it.
  void TimePassed(std::int64_t ms);
  // The milliseconds a pending prefix still waits (0 when none is pending).
  int WaitLeft() const;
  // The prefix ends now (its wait passed, or the input ended): a lone ESC
  // becomes the Esc key, an unfinished sequence is dropped.
  void TimedOut();
  // True while a prefix (ESC, a partial sequence or UTF-8 character) waits
  // for more bytes.
  bool Pending() const { return !partial_.empty(); }
  // The bytes of that prefix; never more than a sequence may hold.
  std::size_t PendingBytes() const { return partial_.size(); }
  bool HasKey() const { return !keys_.empty(); }
  KeyStroke TakeKey() { return TakeDecoded().key; }
  Decoded TakeDecoded();
  // Forgets everything: keystrokes, a partial sequence, the CR before an LF.
  void Clear();

  // Bytes fed since the last keystroke decoded: dropped ones and a pending
  // prefix. Forgetting lets a long run of dropped bytes be let go of; the
  // pending prefix is always kept.
  std::size_t UnclaimedBytes() const { return unclaimed_; }
  void ForgetUnclaimed(std::size_t count);

 private:
  void Start(std::uint8_t byte);
  void AfterEscape(std::uint8_t byte);
  void InSequence(std::uint8_t byte);
  void InUtf8(std::uint8_t byte);
  // Ends a prefix that will not be completed: ESC is the Esc key, ESC O
  // Alt+O, ESC [ Esc and '['; anything longer is dropped. The last `keep`
  // unclaimed bytes are not part of it.
  void EndPrefix(std::size_t keep);
  // The keystroke accounts for every unclaimed byte but the last `keep`.
  void Emit(KeyStroke key, std::size_t keep = 0);

  bool terminal_;
  std::string partial_;
  std::deque<Decoded> keys_;
  bool lastWasCr_ = false;
  std::size_t unclaimed_ = 0;
  int waited_ = 0;  // ms since the last byte, up to kEscapeWaitMs
};

}  // namespace platform
