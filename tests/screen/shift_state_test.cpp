#include "screen/shift_state.h"

#include <gtest/gtest.h>

#include "tests/support/screen_fixture.h"

namespace {

using test_support::ScreenRig;

// The modifiers belong to the keystroke at the head of the keyboard buffer.
TEST(ShiftState, ReportsTheHeadKeystrokesModifiers) {
  struct Case {
    const char* keys;
    bool shift, ctrl, alt;
  } cases[] = {
      {"a", false, false, false},
      {"A", true, false, false},
      {"\x1b[1;2D", true, false, false},
      {"\x1b[1;5D", false, true, false},
      {"\x1bx", false, false, true},
      {"\x1b[1;6D", true, true, false},
  };
  for (const auto& c : cases) {
    ScreenRig rig(c.keys);
    ASSERT_TRUE(KeyWaiting(*rig.screen)) << c.keys;
    EXPECT_EQ(ShiftDown(*rig.screen), c.shift) << c.keys;
    EXPECT_EQ(CtrlDown(*rig.screen), c.ctrl) << c.keys;
    EXPECT_EQ(AltDown(*rig.screen), c.alt) << c.keys;
    EXPECT_FALSE(CapsLockOn(*rig.screen)) << c.keys;  // piped input cannot tell Caps Lock
  }
}

}  // namespace
