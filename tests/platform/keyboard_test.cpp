#include "platform/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/input_source.h"

namespace {

using platform::Keyboard;
using platform::KeyStroke;
namespace shift = platform::shift;

constexpr KeyStroke kEnter{13, 28, 0};

// Every keystroke the input gives, up to its end.
std::vector<KeyStroke> Drain(Keyboard& keyboard) {
  std::vector<KeyStroke> keys;
  while (true) {
    while (keyboard.Waiting()) keys.push_back(keyboard.Take());
    if (!keyboard.Pump(-1)) break;
  }
  while (keyboard.Waiting()) keys.push_back(keyboard.Take());
  return keys;
}

void PumpUntilKey(Keyboard& keyboard) {
  while (!keyboard.Waiting() && keyboard.Pump(-1)) {
  }
}

std::string ReadAllRaw(Keyboard& keyboard, std::size_t capacity = 64) {
  std::string out;
  std::vector<std::uint8_t> buffer(capacity);
  while (const std::size_t count = keyboard.ReadRaw(buffer.data(), capacity)) out.append(buffer.begin(), buffer.begin() + static_cast<long>(count));
  return out;
}

// A pipe whose write end the test feeds; closed at the end.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    close(read);
    CloseWrite();
  }
  void Send(const std::string& bytes) { EXPECT_EQ(::write(write, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
};

TEST(Keyboard, DecodesPipedInputUpToItsEnd) {
  auto input = platform::MemoryInput("ab\r\n\x1b[A\x1b");
  Keyboard keyboard(*input);
  // The lone ESC at the end of piped input is Esc at once.
  EXPECT_EQ(Drain(keyboard), (std::vector<KeyStroke>{{'a', 30, 0}, {'b', 48, 0}, kEnter, {0, 72, 0}, {27, 1, 0}}));
  EXPECT_TRUE(keyboard.InputEnded());
  EXPECT_FALSE(keyboard.Pump(0));
}

TEST(Keyboard, AKeyAfterMuchGarbageStillComes) {
  auto input = platform::MemoryInput(std::string(300000, '\x80') + "\x1b[999~" + "a");
  Keyboard keyboard(*input);
  EXPECT_EQ(Drain(keyboard), (std::vector<KeyStroke>{{'a', 30, 0}}));
}

TEST(Keyboard, ShiftStateIsTheHeadKeystrokes) {
  auto input = platform::MemoryInput("A\x1b[1;6Pa");
  Keyboard keyboard(*input);
  EXPECT_EQ(keyboard.ShiftState(), 0);  // nothing waiting
  PumpUntilKey(keyboard);
  EXPECT_EQ(keyboard.ShiftState(), shift::kLeftShift);
  keyboard.Take();
  EXPECT_EQ(keyboard.ShiftState(), shift::kCtrl | shift::kLeftShift);
  keyboard.Take();
  EXPECT_EQ(keyboard.ShiftState(), 0);
}

TEST(Keyboard, BreakPutsAnEmptyKeystrokeInTheBuffer) {
  auto input = platform::MemoryInput("x");
  Keyboard keyboard(*input);
  PumpUntilKey(keyboard);
  keyboard.RequestBreak();
  EXPECT_TRUE(keyboard.BreakRequested());
  EXPECT_EQ(keyboard.Take(), (KeyStroke{'x', 45, 0}));
  ASSERT_TRUE(keyboard.Waiting());
  EXPECT_EQ(keyboard.Take(), (KeyStroke{0, 0, 0}));
}

TEST(Keyboard, RawReadsGiveTheBytesAfterTheLastKeystrokeTaken) {
  struct Case {
    const char* name;
    std::string bytes;
    int keysTaken;
    std::string raw;
  };
  const std::vector<Case> cases = {
      {"nothing taken", "ab\x1b[A", 0, "ab\x1b[A"},
      {"decoded keystrokes are read raw", "x\x1b[Ayz", 1, "\x1b[Ayz"},
      {"the LF of a CR belongs to its Enter", "C:\\\r\n\x01\x02", 4, "\x01\x02"},
      {"an LF Enter keeps the next LF", "\n\nX", 1, "\nX"},
      {"an unfinished sequence is read raw", "q\x1b[1;", 1, "\x1b[1;"},
      {"bytes dropped before a keystroke", "\r\x80\xff", 1, "\x80\xff"},
  };
  for (const Case& c : cases) {
    auto input = platform::MemoryInput(c.bytes);
    Keyboard keyboard(*input);
    for (int i = 0; i < c.keysTaken; ++i) {
      PumpUntilKey(keyboard);
      keyboard.Take();
    }
    EXPECT_EQ(ReadAllRaw(keyboard), c.raw) << c.name;
    EXPECT_FALSE(keyboard.Waiting()) << c.name;
    EXPECT_TRUE(keyboard.InputEnded()) << c.name;
  }
}

TEST(Keyboard, KeysGoOnAfterAShortRawRead) {
  auto input = platform::MemoryInput("\rABC");
  Keyboard keyboard(*input);
  PumpUntilKey(keyboard);
  EXPECT_EQ(keyboard.Take(), kEnter);
  std::uint8_t byte = 0;
  ASSERT_EQ(keyboard.ReadRaw(&byte, 1), 1u);
  EXPECT_EQ(byte, 'A');
  EXPECT_EQ(Drain(keyboard), (std::vector<KeyStroke>{{'B', 48, shift::kLeftShift}, {'C', 46, shift::kLeftShift}}));
}

TEST(Keyboard, FlushedKeystrokesAreNotReadRawAgain) {
  auto input = platform::MemoryInput("ab");
  Keyboard keyboard(*input);
  PumpUntilKey(keyboard);
  keyboard.Flush();
  EXPECT_FALSE(keyboard.Waiting());
  EXPECT_EQ(ReadAllRaw(keyboard), "");
}

TEST(Keyboard, TheLfOfAnEnterMayComeInALaterRead) {
  Pipe pipe;
  auto input = platform::DescriptorInput(pipe.read, false);
  Keyboard keyboard(*input);
  pipe.Send("\r");
  PumpUntilKey(keyboard);
  EXPECT_EQ(keyboard.Take(), kEnter);
  pipe.Send("\ndata");
  pipe.CloseWrite();
  EXPECT_EQ(ReadAllRaw(keyboard), "data");
}

TEST(Keyboard, ALoneEscapeOnATerminalBecomesEscAfterItsWait) {
  Pipe pipe;
  auto input = platform::DescriptorInput(pipe.read, true);
  Keyboard keyboard(*input);
  pipe.Send("\x1b");
  PumpUntilKey(keyboard);
  EXPECT_EQ(keyboard.Take(), (KeyStroke{27, 1, 0}));
  EXPECT_FALSE(keyboard.InputEnded());
  // A whole sequence in one write is one key; LF on a terminal is Ctrl+J.
  pipe.Send("\x1b[A\n");
  PumpUntilKey(keyboard);
  EXPECT_EQ(keyboard.Take(), (KeyStroke{0, 72, 0}));
  EXPECT_EQ(keyboard.Take(), (KeyStroke{10, 36, shift::kCtrl}));
  EXPECT_EQ(keyboard.ShiftState() & shift::kCapsLock, 0);  // a pipe is no console
}

// On a terminal a sequence may come in pieces: an ESC waits its short while
// for the rest.
TEST(Keyboard, AnEscapeWaitsForTheRestOfItsSequence) {
  Pipe pipe;
  auto input = platform::DescriptorInput(pipe.read, true);
  Keyboard keyboard(*input);
  pipe.Send("\x1b");
  EXPECT_TRUE(keyboard.Pump(0));
  EXPECT_FALSE(keyboard.Waiting());  // not yet Esc
  pipe.Send("[1;");
  EXPECT_TRUE(keyboard.Pump(0));
  pipe.Send("5D");
  PumpUntilKey(keyboard);
  EXPECT_EQ(keyboard.Take(), (KeyStroke{0, 115, shift::kCtrl}));
  EXPECT_FALSE(keyboard.Waiting());
}

// A terminal whose bytes come when the test says, never ending, and asks
// for no longer a wait than the ESC still has.
class TypedInput final : public platform::InputSource {
 public:
  std::string next;
  int lastWaitMs = 0;
  Result Read(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
    lastWaitMs = timeoutMs;
    const std::size_t count = std::min(capacity, next.size());
    std::copy_n(next.begin(), count, buffer);
    next.erase(0, count);
    return {count, false};
  }
  bool IsTerminal() const override { return true; }
};

// The clock is the test's: 49 ms after the ESC it still waits, at 50 ms it
// is Esc, and a letter after that is a key of its own.
TEST(Keyboard, ALoneEscapeIsEscFiftyMillisecondsAfterItCame) {
  TypedInput input;
  std::int64_t now = 1000;
  Keyboard keyboard(input, [&] { return now; });
  input.next = "\x1b";
  EXPECT_TRUE(keyboard.Pump(0));
  now += 30;
  EXPECT_TRUE(keyboard.Pump(-1));
  EXPECT_EQ(input.lastWaitMs, 20);  // a wait without limit is cut to the ESC's
  now += 19;
  EXPECT_TRUE(keyboard.Pump(0));
  EXPECT_FALSE(keyboard.Waiting());  // 49 ms: not yet Esc
  now += 1;
  EXPECT_TRUE(keyboard.Pump(0));
  ASSERT_TRUE(keyboard.Waiting());  // 50 ms
  EXPECT_EQ(keyboard.Take(), (KeyStroke{27, 1, 0}));
  input.next = "a";
  PumpUntilKey(keyboard);
  EXPECT_EQ(keyboard.Take(), (KeyStroke{'a', 30, 0}));

  input.next = "\x1b";
  EXPECT_TRUE(keyboard.Pump(0));
  now += 49;
  input.next = "a";
  PumpUntilKey(keyboard);
  EXPECT_EQ(keyboard.Take(), (KeyStroke{0, 30, shift::kAlt}));  // 49 ms: Alt+A
  EXPECT_FALSE(keyboard.Waiting());
}

TEST(Keyboard, DescriptorInputWaitsAndEnds) {
  Pipe pipe;
  auto input = platform::DescriptorInput(pipe.read, false);
  Keyboard keyboard(*input);
  EXPECT_TRUE(keyboard.Pump(0));  // nothing yet: returns at once
  EXPECT_FALSE(keyboard.Waiting());
  pipe.Send("k");
  pipe.CloseWrite();
  EXPECT_EQ(Drain(keyboard), (std::vector<KeyStroke>{{'k', 37, 0}}));
  EXPECT_TRUE(keyboard.InputEnded());
  std::uint8_t byte = 0;
  EXPECT_EQ(keyboard.ReadRaw(&byte, 1), 0u);
}

}  // namespace
