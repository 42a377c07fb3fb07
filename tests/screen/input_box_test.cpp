#include "screen/input_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/input_source.h"
#include "screen/shift_state.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_builder.h"

namespace {

using test_support::ScreenRig;

const char kPrompt[] = "Please enter directory to install the files :";

TEST(InputBox, DrawsBoxPromptShadowAndField) {
  ScreenRig rig("\r");
  for (std::uint8_t row = 12; row <= 19; ++row) WriteAt(*rig.screen, 1, row, 4, 1, common::ShortText(std::string(80, '.')));
  const InputBoxResult result = InputBox(*rig.screen, kPrompt);
  EXPECT_EQ(result.text, "");
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(rig.Text(13, 13, 68), "\xc9" + std::string(54, '\xcd') + "\xbb");
  EXPECT_EQ(rig.Text(14, 13, 17), "\xba    ");
  EXPECT_EQ(rig.Text(14, 18, 62), kPrompt);  // 22.5 rounds to 22
  EXPECT_EQ(rig.Text(14, 63, 68), "     \xba");
  EXPECT_EQ(rig.Text(15, 13, 68), "\xba" + std::string(54, ' ') + "\xba");
  EXPECT_EQ(rig.Text(16, 13, 68), "\xba " + std::string(52, ' ') + " \xba");
  EXPECT_EQ(rig.Text(17, 13, 68), "\xc8" + std::string(54, '\xcd') + "\xbc");
  for (int column = 13; column <= 68; ++column) {
    if (column >= 15 && column <= 66) continue;
    EXPECT_EQ(rig.Attr(column, 16), 47) << column;
  }
  EXPECT_EQ(rig.Attr(15, 16), 1);  // the field cleared blue on black
  EXPECT_EQ(rig.Attr(66, 16), 1);
  for (int row = 14; row <= 17; ++row) EXPECT_EQ(rig.Text(row, 69, 69), "\xdb") << row;
  EXPECT_EQ(rig.Text(18, 14, 69), std::string(56, '\xdb'));
  EXPECT_EQ(rig.Attr(69, 15), 8 + 16 * 2);
  EXPECT_EQ(rig.Attr(30, 18), 8 + 16 * 2);
  EXPECT_EQ(rig.Text(18, 13, 13) + rig.Text(13, 69, 69) + rig.Text(18, 70, 70), "...");
  EXPECT_EQ(rig.CursorColumn(), 15);
  EXPECT_EQ(rig.CursorRow(), 16);
}

TEST(InputBox, ShowsTheTextWhiteOnBlack) {
  ScreenRig rig("ab\r");
  InputBox(*rig.screen, kPrompt);
  EXPECT_EQ(rig.Text(16, 15, 17), "ab ");
  EXPECT_EQ(rig.Attr(15, 16), 15);
  EXPECT_EQ(rig.CursorColumn(), 17);
}

// Keys as a terminal or a pipe sends them, through the real decoder.
TEST(InputBox, EditingAndTheKeyFilter) {
  const std::string forty(40, 'a');
  struct Case {
    const char* what;
    std::string keys;
    std::string text;
    bool cancelled;
  } cases[] = {
      {"Enter first", "\r", "", false},
      {"Esc first", "\x1b", "", true},
      {"Esc after typing", "c:\\x\x1b", "c:\\x", true},
      {"Backspace on empty", "\x7f\x08\r", "", false},
      {"Backspace", "ab\x7f\r", "a", false},
      {"41st character", forty + "b\r", forty, false},
      {"Backspace at 40", forty + "\x7f" "b\r", std::string(39, 'a') + "b", false},
      {"Shift with a letter", "aA\r", "aA", false},
      {"cursor and editing keys", "\x1b[D\x1b[C\x1b[A\x1b[B\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~\r", "", false},
      {"F7 to F10", "\x1b[18~\x1b[19~\x1b[20~\x1b[21~\r", "", false},
      {"Shift with Left", "\x1b[1;2D\r", "K", false},
      {"F1 to F6", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\r", ";<=>?@", false},
      {"Ctrl and Alt with F1", "\x1b[1;5P\x1b[1;3P\r", "^h", false},
      {"Alt with letters", "\x1bq\x1b" "a\x1b" "d\x1bz\r", " ,", false},
      {"umlauts and the paragraph sign", "\xc3\xbc\xc3\xa4\xc3\x84\xc3\xb6\xc3\x96\xc3\x9c\xc3\x9f\xc2\xa7\r",
       "\x81\x84\x8e\x94\x99\x9a\xe1\x15", false},
      {"tilde and braces", "~{|}\r", "{|}", false},
      {"Ctrl+U, Ctrl+H", "x\x15y\x08\r", "x\x15", false},
      {"Ctrl+M is Enter", "q\x0dzz", "q", false},
      {"other control keys", "\x01\x02\x09\x1a\r", "", false},
  };
  for (const auto& c : cases) {
    ScreenRig rig(c.keys);
    InputBoxResult result;
    const int exit = rig.ExitCodeOf([&] { result = InputBox(*rig.screen, kPrompt); });
    EXPECT_EQ(exit, -1) << c.what;
    EXPECT_EQ(result.text.Str(), c.text) << c.what;
    EXPECT_EQ(result.cancelled, c.cancelled) << c.what;
  }
}

// Ctrl and Alt with F1 to F10 give the codes 94 to 113, judged as the
// characters they are; Shift with F1 to F10 (84 to 93) gives capitals T to ].
TEST(InputBox, ModifiedFunctionKeysAreJudgedByTheirCodes) {
  std::string ctrl, alt, shifted;
  for (const char* key : {"1;%dP", "1;%dQ", "1;%dR", "1;%dS", "15;%d~", "17;%d~", "18;%d~", "19;%d~", "20;%d~", "21;%d~"}) {
    const std::string form = key;
    const auto with = [&](int m) { return "\x1b[" + form.substr(0, form.find('%')) + std::to_string(m) + form.back(); };
    ctrl += with(5);
    alt += with(3);
    shifted += with(2);
  }
  for (const auto& [keys, text] : {std::pair{ctrl, "^_`abcdefg"}, std::pair{alt, "hijklmnopq"}, std::pair{shifted, "TUVWXYZ[\\]"}}) {
    ScreenRig rig(keys + "\r");
    EXPECT_EQ(InputBox(*rig.screen, kPrompt).text.Str(), text);
  }
}

// Piped bytes, with Caps Lock reported on as the Linux console would.
class CapsLockInput final : public platform::InputSource {
 public:
  explicit CapsLockInput(std::string bytes) : bytes_(platform::MemoryInput(std::move(bytes))) {}
  Result Read(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
    return bytes_->Read(buffer, capacity, timeoutMs);
  }
  bool IsTerminal() const override { return false; }
  bool CapsLockOn() const override { return true; }

 private:
  std::unique_ptr<platform::InputSource> bytes_;
};

TEST(InputBox, CapsLockLetsCapitalsAndTheKeysWithCapitalCodesIn) {
  test_support::TempDir dir;
  std::string error;
  // With Caps Lock on: A, a (Shift with A), Left, Right, Home, Del, F7, Ctrl+Left.
  auto machine = test_support::MachineBuilder(dir.Path())
                     .Input(std::make_unique<CapsLockInput>("Aa\x1b[D\x1b[C\x1b[H\x1b[3~\x1b[18~\x1b[1;5D\r"))
                     .Start(error);
  ASSERT_TRUE(machine) << error;
  common::PendingIoStatus io;
  TextScreen screen(*machine, io);
  EXPECT_TRUE(CapsLockOn(screen));
  EXPECT_EQ(InputBox(screen, kPrompt).text.Str(), "AaKMGSAs");
}

// A text typed ahead (as --dir types it) arrives whole exactly when the
// box's rule for a typed text says so: every character of code page 437,
// after a letter and before Enter, through the real decoder.
TEST(InputBox, ATypedTextArrivesWholeExactlyWhenTheRuleSaysSo) {
  for (int byte = 1; byte < 256; ++byte) {
    std::string typed = "x";
    platform::AppendUtf8(typed, platform::Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
    ScreenRig rig(typed + "\r");
    InputBoxResult result;
    rig.ExitCodeOf([&] { result = InputBox(*rig.screen, kPrompt); });
    const bool whole = !result.cancelled && result.text == std::string{'x', static_cast<char>(byte)};
    EXPECT_EQ(!TypedTextRefused(typed), whole) << byte << ": " << TypedTextRefused(typed).value_or("taken");
  }
  EXPECT_FALSE(TypedTextRefused(std::string(40, 'A')));
  EXPECT_EQ(TypedTextRefused(std::string(41, 'a')), "has 41 characters; the input box takes at most 40");
  EXPECT_EQ(TypedTextRefused(""), "is empty");
  EXPECT_EQ(TypedTextRefused("a\xff"), "holds the byte 0xff, which is not UTF-8");
}

TEST(InputBox, CtrlBreakEndsTheRun) {
  ScreenRig rig("abc");  // the input ends while a key is awaited
  EXPECT_EQ(rig.ExitCodeOf([&] { InputBox(*rig.screen, kPrompt); }), 255);
  EXPECT_EQ(rig.Text(16, 15, 19), "abc^C");
}

// A person at a terminal who types a key now and then, each key's bytes at
// once. A wait without a limit ends with the next key; a look (no wait) or
// a wait with a limit finds nothing, the latter a wake-up for nothing (after
// a thousand of either the key comes all the same, so that a loop that
// polls still ends).
class PersonTyping final : public platform::InputSource {
 public:
  explicit PersonTyping(std::vector<std::string> keys) : keys_(std::move(keys)) {}
  Result Read(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
    if (next_ == keys_.size() || capacity < keys_[next_].size()) return {};
    if (timeoutMs >= 0 && ++inVain_ % 1000 != 0) {
      ++(timeoutMs == 0 ? looks_ : wakeUps_);
      return {};
    }
    const std::string& key = keys_[next_++];
    std::copy(key.begin(), key.end(), buffer);
    return {key.size(), false};
  }
  bool IsTerminal() const override { return true; }
  int Looks() const { return looks_; }
  int WakeUps() const { return wakeUps_; }

 private:
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
  int inVain_ = 0;
  int looks_ = 0;
  int wakeUps_ = 0;
};

// The box polls for a key in a loop, as the PC's program did; between two
// keys that loop must sleep, not wake the process again and again. Each key
// brings a look or two: the loop's first poll after the field is drawn
// again, and Caps Lock for a key with a capital's code.
TEST(InputBox, WaitingForAKeyWakesForNothing) {
  test_support::TempDir dir;
  const std::vector<std::string> keys = {"a", "b", "\x1b[D", "\x7f", "\r"};
  auto typing = std::make_unique<PersonTyping>(keys);
  const PersonTyping& person = *typing;
  std::string error;
  auto machine = test_support::MachineBuilder(dir.Path()).Input(std::move(typing)).Start(error);
  ASSERT_TRUE(machine) << error;
  common::PendingIoStatus io;
  TextScreen screen(*machine, io);
  EXPECT_EQ(InputBox(screen, kPrompt).text.Str(), "a");
  EXPECT_EQ(person.WakeUps(), 0);
  EXPECT_LE(person.Looks(), 2 * static_cast<int>(keys.size()));
}

}  // namespace
