#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/cp437.h"
#include "platform/key_tables.h"

namespace platform {
namespace {

constexpr std::uint8_t kEsc = 27;

constexpr KeyStroke kEscKey{27, 1, 0};
constexpr KeyStroke kEnterKey{13, 28, 0};

bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsParameter(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsLetter(std::uint8_t byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }

std::uint8_t ShiftBits(std::uint8_t modifiers) {
  std::uint8_t bits = 0;
  if (modifiers & keys::kModShift) bits |= shift::kLeftShift;
  if (modifiers & keys::kModCtrl) bits |= shift::kCtrl;
  if (modifiers & keys::kModAlt) bits |= shift::kAlt;
  return bits;
}

KeyStroke SpecialKey(keys::KeyForm form, std::uint8_t modifiers) {
  const auto all = static_cast<std::uint8_t>(form.modifiers | modifiers);
  return {0, keys::SpecialScan(form.key, all), ShiftBits(all)};
}

// A single byte that is a whole key: ASCII characters and control keys.
KeyStroke ByteKey(std::uint8_t byte, bool terminal) {
  switch (byte) {
    case 13: return kEnterKey;
    case 10: return terminal ? KeyStroke{10, 36, shift::kCtrl} : kEnterKey;
    case 8: case 127: return {8, 14, 0};
    case 9: return {9, 15, 0};
    case 0: return {0, 3, shift::kCtrl};  // Ctrl+2, an extended key on the PC
    case 28: return {28, 0x2B, shift::kCtrl};
    case 29: return {29, 0x1B, shift::kCtrl};
    case 30: return {30, 0x07, shift::kCtrl};
    case 31: return {31, 0x0C, shift::kCtrl};
    default: break;
  }
  if (byte < 32) return {byte, keys::LetterScan(static_cast<std::uint8_t>('a' + byte - 1)), shift::kCtrl};
  const keys::CharKey key = keys::AsciiKey(byte);
  return {byte, key.scan, key.shifted ? shift::kLeftShift : std::uint8_t{0}};
}

// ESC and a key: Alt with a letter, a digit, '-' or '='.
std::optional<KeyStroke> AltKey(std::uint8_t byte) {
  if (IsLetter(byte)) {
    const bool capital = byte <= 'Z';
    return KeyStroke{0, keys::LetterScan(byte), static_cast<std::uint8_t>(shift::kAlt | (capital ? shift::kLeftShift : 0))};
  }
  if (byte >= '1' && byte <= '9') return KeyStroke{0, static_cast<std::uint8_t>(120 + byte - '1'), shift::kAlt};
  if (byte == '0') return KeyStroke{0, 129, shift::kAlt};
  if (byte == '-') return KeyStroke{0, 130, shift::kAlt};
  if (byte == '=') return KeyStroke{0, 131, shift::kAlt};
  return std::nullopt;
}

// The numbers of "1;5": at most two, each of at most three digits, an empty
// one counting as 1.
struct Parameters {
  int count = 0;
  std::array<int, 2> value{1, 1};
};
std::optional<Parameters> ParseParameters(std::string_view text) {
  Parameters result;
  if (text.empty()) return result;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view field = text.substr(start, end - start);
    if (result.count == 2 || field.size() > 3) return std::nullopt;
    int number = field.empty() ? 1 : 0;
    for (const char digit : field) {
      if (digit < '0' || digit > '9') return std::nullopt;
      number = number * 10 + (digit - '0');
    }
    result.value[static_cast<std::size_t>(result.count++)] = number;
    if (end == text.size()) return result;
    start = end + 1;
  }
}

// The modifier parameter m (1 none, 2 Shift, 3 Alt, 5 Ctrl, ...); a Meta
// bit above them is not a PC key and is left out.
std::optional<std::uint8_t> Modifiers(int parameter) {
  if (parameter < 1 || parameter > 16) return std::nullopt;
  return static_cast<std::uint8_t>((parameter - 1) & 7);
}

// "CSI n ~" and rxvt's "CSI n ^" (Ctrl), "CSI n $" (Shift), "CSI n @" (both).
std::optional<KeyStroke> TildeKey(const Parameters& p, char final) {
  const auto form = keys::TildeNumber(p.count >= 1 ? p.value[0] : 0);
  const auto modifiers = Modifiers(p.count == 2 ? p.value[1] : 1);
  if (!form || !modifiers) return std::nullopt;
  std::uint8_t suffix = 0;
  if (final == '^') suffix = keys::kModCtrl;
  if (final == '$') suffix = keys::kModShift;
  if (final == '@') suffix = keys::kModCtrl | keys::kModShift;
  return SpecialKey(*form, static_cast<std::uint8_t>(*modifiers | suffix));
}

// "CSI X", "CSI 1;m X", the older "CSI m X", and the same after SS3.
std::optional<KeyStroke> LetterKey(const Parameters& p, char final, bool ss3) {
  // A first number other than 1 is a report (the cursor's position), no key.
  if (p.count == 2 && p.value[0] != 1) return std::nullopt;
  const auto modifiers = Modifiers(p.count == 0 ? 1 : p.value[static_cast<std::size_t>(p.count - 1)]);
  if (!modifiers) return std::nullopt;
  if (const auto form = ss3 ? keys::Ss3Letter(final) : keys::CsiLetter(final)) return SpecialKey(*form, *modifiers);
  if (!ss3) return std::nullopt;
  const auto keypad = keys::Ss3Keypad(final);
  if (!keypad) return std::nullopt;
  return KeyStroke{keypad->character, keypad->scan, 0};
}

std::optional<KeyStroke> SequenceKey(std::string_view sequence) {
  const bool ss3 = sequence[1] == 'O';
  const char final = sequence.back();
  const std::string_view body = sequence.substr(2, sequence.size() - 3);
  if (!ss3 && !body.empty() && body[0] == '[') {
    if (body.size() != 1) return std::nullopt;
    const auto form = keys::LinuxConsoleLetter(final);
    if (!form) return std::nullopt;
    return SpecialKey(*form, 0);
  }
  const auto parameters = ParseParameters(body);
  if (!parameters) return std::nullopt;
  if (!ss3 && (final == '~' || final == '^' || final == '$' || final == '@')) return TildeKey(*parameters, final);
  return LetterKey(*parameters, final, ss3);
}

std::size_t Utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

void KeyDecoder::Feed(std::uint8_t byte) {
  ++unclaimed_;
  waited_ = 0;
  const bool afterCr = lastWasCr_;
  lastWasCr_ = false;
  if (partial_.empty()) {
    // Piped, CR LF is one Enter: the LF is passed over.
    if (afterCr && !terminal_ && byte == '\n') return;
    Start(byte);
  } else if (static_cast<std::uint8_t>(partial_[0]) != kEsc) {
    InUtf8(byte);
  } else if (partial_.size() == 1) {
    AfterEscape(byte);
  } else {
    InSequence(byte);
  }
}

void KeyDecoder::Start(std::uint8_t byte) {
  if (byte == kEsc || Utf8Length(byte) != 0) {
    partial_.push_back(static_cast<char>(byte));
    return;
  }
  if (byte >= 0x80) return;  // a stray UTF-8 continuation or invalid byte
  Emit(ByteKey(byte, terminal_));
  lastWasCr_ = byte == 13;
}

void KeyDecoder::AfterEscape(std::uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    partial_.push_back(static_cast<char>(byte));
    return;
  }
  partial_.clear();
  if (const auto alt = AltKey(byte)) {
    Emit(*alt);
    return;
  }
  // Esc on its own; the byte is a key of its own.
  Emit(kEscKey, 1);
  Start(byte);
}

void KeyDecoder::InSequence(std::uint8_t byte) {
  const bool csi = partial_[1] == '[';
  if (csi && partial_.size() == 2 && byte == '[') {
    partial_.push_back('[');  // the Linux console's F1-F5
    return;
  }
  const bool consoleLetter = csi && partial_.size() == 3 && partial_[2] == '[';
  if (!consoleLetter && IsParameter(byte) && !(csi && byte == '$')) {
    if (partial_.size() < kLongestPrefix) partial_.push_back(static_cast<char>(byte));
    return;
  }
  if (IsFinal(byte) || (csi && byte == '$')) {
    const bool overlong = partial_.size() >= kLongestPrefix;
    partial_.push_back(static_cast<char>(byte));
    const auto key = overlong ? std::nullopt : SequenceKey(partial_);
    partial_.clear();
    if (key) Emit(*key);
    return;
  }
  // A control byte cannot be inside a sequence: what came so far ends here.
  EndPrefix(1);
  Start(byte);
}

void KeyDecoder::InUtf8(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    partial_.clear();  // an unfinished character is dropped
    Start(byte);
    return;
  }
  partial_.push_back(static_cast<char>(byte));
  if (partial_.size() < Utf8Length(static_cast<std::uint8_t>(partial_[0]))) return;
  std::size_t position = 0;
  const auto codePoint = DecodeUtf8(partial_, position);
  partial_.clear();
  const auto cp437 = codePoint ? UnicodeToCp437(*codePoint) : std::nullopt;
  // Below 128 only ¶ and § are typed characters; the symbols that code page
  // 437 shows for the other control bytes would act as Enter, Esc and the
  // like, so they are dropped with the characters it lacks.
  if (!cp437 || (*cp437 < 128 && *cp437 != 20 && *cp437 != 21)) return;
  const keys::CharKey key = keys::Cp437Key(*cp437);
  Emit({*cp437, key.scan, key.shifted ? shift::kLeftShift : std::uint8_t{0}});
}

void KeyDecoder::TimePassed(std::int64_t ms) {
  if (ms <= 0) return;
  waited_ = static_cast<int>(std::min<std::int64_t>(waited_ + ms, kEscapeWaitMs));
  if (waited_ >= kEscapeWaitMs) TimedOut();
}

int KeyDecoder::WaitLeft() const { return Pending() ? kEscapeWaitMs - waited_ : 0; }

void KeyDecoder::TimedOut() {
  if (!partial_.empty()) EndPrefix(0);
}

void KeyDecoder::EndPrefix(std::size_t keep) {
  if (partial_ == "\x1b") {
    Emit(kEscKey, keep);
  } else if (partial_ == "\x1bO") {
    Emit(*AltKey('O'), keep);
  } else if (partial_ == "\x1b[") {
    Emit(kEscKey, keep + 1);
    Emit(ByteKey('[', terminal_), keep);
  }
  // Anything longer is an unfinished sequence or character: dropped.
  partial_.clear();
}

KeyDecoder::Decoded KeyDecoder::TakeDecoded() {
  const Decoded front = keys_.front();
  keys_.pop_front();
  return front;
}

void KeyDecoder::Clear() {
  partial_.clear();
  keys_.clear();
  lastWasCr_ = false;
  unclaimed_ = 0;
  waited_ = 0;
}

void KeyDecoder::ForgetUnclaimed(std::size_t count) {
  unclaimed_ -= std::min(count, unclaimed_ - partial_.size());
}

void KeyDecoder::Emit(KeyStroke key, std::size_t keep) {
  keys_.push_back({key, unclaimed_ - keep});
  unclaimed_ = keep;
}

}  // namespace platform
