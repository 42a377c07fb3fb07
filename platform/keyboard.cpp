#include "platform/keyboard.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr KeyStroke kBreakKey{0, 0, 0};
// Dropped bytes kept for a raw read while no keystroke comes; a longer run
// of them is let go of from its start.
constexpr std::size_t kGarbageKept = std::size_t{64} * 1024;

bool IsBreak(const KeyDecoder::Decoded& entry) { return entry.key == kBreakKey && entry.rawBytes == 0; }

}  // namespace

std::int64_t Keyboard::SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Keyboard::Keyboard(InputSource& input, Clock clock)
    : input_(input), decoder_(input.IsTerminal()), clock_(std::move(clock)), lastLookMs_(clock_()) {}

bool Keyboard::Pump(int timeoutMs) {
  PassTime();
  if (fed_ < raw_.size()) {  // bytes a raw read left over
    Decode();
    return true;
  }
  if (ended_) {
    decoder_.TimedOut();
    Collect();
    return false;
  }
  if (!buffer_.empty() && !decoder_.Pending()) return true;
  int wait = buffer_.empty() ? timeoutMs : 0;
  if (decoder_.Pending()) {
    const int left = decoder_.WaitLeft();
    wait = wait < 0 ? left : std::min(wait, left);
  }
  std::uint8_t chunk[256];
  const InputSource::Result result = input_.Read(chunk, sizeof chunk, wait);
  if (result.count > 0) {
    // They came within the wait, so within a pending prefix's time.
    lastLookMs_ = clock_();
    raw_.append(reinterpret_cast<const char*>(chunk), result.count);
    Decode();
  } else {
    PassTime();
  }
  if (result.ended) {
    ended_ = true;
    decoder_.TimedOut();  // at the end a lone ESC is Esc at once
    Collect();
    return false;
  }
  return true;
}

void Keyboard::PassTime() {
  const std::int64_t now = clock_();
  decoder_.TimePassed(now - lastLookMs_);
  lastLookMs_ = now;
  Collect();
}

KeyStroke Keyboard::Take() {
  const KeyDecoder::Decoded entry = buffer_.front();
  buffer_.pop_front();
  afterPipedCr_ = !input_.IsTerminal() && entry.rawBytes > 0 && raw_[entry.rawBytes - 1] == '\r';
  Drop(entry.rawBytes);
  return entry.key;
}

void Keyboard::Flush() {
  while (!buffer_.empty()) Take();
}

std::uint8_t Keyboard::ShiftState() const {
  std::uint8_t state = buffer_.empty() ? 0 : buffer_.front().key.shiftState;
  if (input_.CapsLockOn()) state |= shift::kCapsLock;
  return state;
}

void Keyboard::RequestBreak() {
  breakRequested_ = true;
  buffer_.push_back({kBreakKey, 0});
}

std::size_t Keyboard::ReadRaw(std::uint8_t* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  // Keystrokes decoded and not taken are dropped: their bytes are read raw.
  // A Ctrl-Break keystroke has no bytes and stays.
  std::erase_if(buffer_, [](const KeyDecoder::Decoded& entry) { return !IsBreak(entry); });
  decoder_.Clear();
  fed_ = 0;
  while (true) {
    if (!raw_.empty()) {
      if (std::exchange(afterPipedCr_, false) && raw_[0] == '\n') {
        raw_.erase(0, 1);
        continue;
      }
      const std::size_t count = std::min(capacity, raw_.size());
      std::memcpy(buffer, raw_.data(), count);
      raw_.erase(0, count);
      return count;
    }
    if (ended_) return 0;
    const InputSource::Result result = input_.Read(buffer, capacity, -1);
    ended_ = result.ended;
    if (result.count == 0) return 0;  // the end, or a signal
    raw_.assign(reinterpret_cast<const char*>(buffer), result.count);
  }
}

void Keyboard::Decode() {
  for (std::size_t i = fed_; i < raw_.size(); ++i) decoder_.Feed(static_cast<std::uint8_t>(raw_[i]));
  fed_ = raw_.size();
  Collect();
  ForgetGarbage();
}

void Keyboard::Collect() {
  while (decoder_.HasKey()) buffer_.push_back(decoder_.TakeDecoded());
}

void Keyboard::Drop(std::size_t rawBytes) {
  raw_.erase(0, rawBytes);
  fed_ -= rawBytes;
}

void Keyboard::ForgetGarbage() {
  // With no keystroke waiting, every byte fed is unclaimed by the decoder.
  if (!buffer_.empty() || fed_ <= kGarbageKept) return;
  const std::size_t before = decoder_.UnclaimedBytes();
  decoder_.ForgetUnclaimed(fed_ - kGarbageKept);
  Drop(before - decoder_.UnclaimedBytes());
}

}  // namespace platform
