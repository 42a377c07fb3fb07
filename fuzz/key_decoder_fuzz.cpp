// libFuzzer target: the key decoder of a terminal on any bytes, with the time
// that passes between them cut from the input. After every step each byte fed
// is accounted for: by a keystroke taken, by the bytes forgotten, or as
// unclaimed (dropped since the last keystroke, or the pending prefix); the
// prefix stays within its bound and ends once its wait has passed.
//
// The input is read as steps:
//   0xFE g   g milliseconds pass with no byte
//   0xFD b   b is fed (so that 0xFB to 0xFE can be fed as well)
//   0xFC     the prefix ends at once (the end of the input)
//   0xFB n   n of the unclaimed bytes are forgotten, as the keyboard does
//   other    the byte is fed

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/key_decoder.h"

namespace {

using platform::KeyDecoder;

struct Books {
  std::size_t fed = 0;
  std::size_t taken = 0;      // bytes of the keystrokes taken
  std::size_t forgotten = 0;  // unclaimed bytes let go of
  int sinceLastByteMs = 0;    // up to the wait, as far as it matters
};

[[noreturn]] void Fault(const std::string& what, const Books& books, const KeyDecoder& decoder) {
  std::fprintf(stderr, "key decoder: %s (fed %zu, taken %zu, forgotten %zu, unclaimed %zu, pending %zu)\n",
               what.c_str(), books.fed, books.taken, books.forgotten, decoder.UnclaimedBytes(),
               decoder.PendingBytes());
  std::abort();
}

void TakeKeys(KeyDecoder& decoder, Books& books) {
  while (decoder.HasKey()) {
    const KeyDecoder::Decoded entry = decoder.TakeDecoded();
    if (entry.rawBytes == 0) Fault("a keystroke of no bytes", books, decoder);
    if (entry.key.character == 0 && entry.key.scan == 0) Fault("the empty keystroke decoded", books, decoder);
    books.taken += entry.rawBytes;
  }
}

void Check(const KeyDecoder& decoder, const Books& books) {
  if (books.taken + books.forgotten + decoder.UnclaimedBytes() != books.fed)
    Fault("bytes fed and bytes accounted for differ", books, decoder);
  if (decoder.PendingBytes() > KeyDecoder::kLongestPrefix) Fault("the pending prefix outgrew its bound", books, decoder);
  if (decoder.PendingBytes() > decoder.UnclaimedBytes()) Fault("a pending prefix not counted as unclaimed", books, decoder);
  if (decoder.Pending() != (decoder.PendingBytes() > 0)) Fault("Pending disagrees with its bytes", books, decoder);
  if (decoder.Pending() && books.sinceLastByteMs >= KeyDecoder::kEscapeWaitMs)
    Fault("a prefix still pending after its wait", books, decoder);
  if (decoder.Pending() && decoder.WaitLeft() != KeyDecoder::kEscapeWaitMs - books.sinceLastByteMs)
    Fault("the wait left is not the wait minus the time passed", books, decoder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder(true);
  Books books;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t step = data[i];
    const bool hasArgument = i + 1 < size;
    if (step == 0xFE && hasArgument) {
      const int ms = data[++i];
      decoder.TimePassed(ms);
      books.sinceLastByteMs = std::min(books.sinceLastByteMs + ms, KeyDecoder::kEscapeWaitMs);
    } else if (step == 0xFC) {
      decoder.TimedOut();
      if (decoder.Pending()) Fault("a prefix pending after it ended", books, decoder);
    } else if (step == 0xFB && hasArgument) {
      const std::size_t before = decoder.UnclaimedBytes();
      decoder.ForgetUnclaimed(data[++i]);
      if (decoder.UnclaimedBytes() > before) Fault("forgetting added bytes", books, decoder);
      books.forgotten += before - decoder.UnclaimedBytes();
    } else {
      if (step == 0xFD && hasArgument) ++i;
      decoder.Feed(data[i]);
      ++books.fed;
      books.sinceLastByteMs = 0;
    }
    TakeKeys(decoder, books);
    Check(decoder, books);
  }
  decoder.TimedOut();
  TakeKeys(decoder, books);
  if (decoder.Pending()) Fault("a prefix pending at the end", books, decoder);
  Check(decoder, books);
  return 0;
}
