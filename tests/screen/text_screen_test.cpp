#include "screen/text_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/text_file.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_builder.h"

namespace {

using test_support::ScreenRig;

TEST(TextScreen, StartsWithTheAttributeUnderTheCursorWithoutBlink) {
  ScreenRig rig;
  rig.Video().cursorColumn = 5;
  rig.Video().cursorRow = 2;
  rig.Video().At(5, 2).attribute = 0xCE;
  EXPECT_EQ(TextScreen(*rig.machine, rig.io).CurrentAttribute, 0x4E);
}

TEST(TextScreen, WriteTextWrapsAndScrolls) {
  struct Case {
    const char* what;
    int column, row;
    std::string text;
    int endColumn, endRow;
    bool scrolled;
  } cases[] = {
      {"bottom-right cell", 80, 25, "x", 1, 25, true},
      {"79 on the last row", 1, 25, std::string(79, 'y'), 80, 25, false},
      {"80 on the last row", 1, 25, std::string(80, 'y'), 1, 25, true},
      {"wrap mid-screen", 75, 3, "abcdefgh", 3, 4, false},
  };
  for (const auto& c : cases) {
    ScreenRig rig;
    WriteAt(*rig.screen, 1, 1, 7, 0, "top");  // shows whether the screen moved up
    SetForeground(*rig.screen, 14);
    SetBackground(*rig.screen, 1);
    SetCursor(*rig.screen, c.column, c.row);
    WriteText(*rig.screen, common::ShortText(c.text));
    EXPECT_EQ(rig.CursorColumn(), c.endColumn) << c.what;
    EXPECT_EQ(rig.CursorRow(), c.endRow) << c.what;
    EXPECT_EQ(rig.Text(1, 1, 3) != "top", c.scrolled) << c.what;
    if (c.scrolled) {
      EXPECT_EQ(rig.Text(25), std::string(80, ' ')) << c.what;
      EXPECT_EQ(rig.Attr(1, 25), 0x1E) << c.what;
    }
  }
  ScreenRig rig;
  SetCursor(*rig.screen, 75, 3);
  WriteText(*rig.screen, "abcdefgh");
  EXPECT_EQ(rig.Text(3, 75, 80), "abcdef");
  EXPECT_EQ(rig.Text(4, 1, 2), "gh");
  SetCursor(*rig.screen, 80, 25);
  WriteText(*rig.screen, 'z');
  EXPECT_EQ(rig.Char(80, 24), 'z');
}

TEST(TextScreen, CursorColumnsBeyondTheRowKeepTheirQuirks) {
  ScreenRig rig;
  SetCursor(*rig.screen, 0, 2);  // column 255: the cell 255 places on, not ended by the wrap to 0
  WriteText(*rig.screen, 'a');
  EXPECT_EQ(rig.Char(16, 5), 'a');
  EXPECT_EQ(rig.CursorColumn(), 1);
  EXPECT_EQ(rig.CursorRow(), 2);

  SetCursor(*rig.screen, 0, 2);
  WriteText(*rig.screen, common::ShortText(std::string(81, 'b') + "c"));
  EXPECT_EQ(rig.Text(5, 16, 80), std::string(65, 'b'));
  EXPECT_EQ(rig.Text(6, 1, 16), std::string(16, 'b'));
  EXPECT_EQ(rig.Char(1, 3), 'c');  // the 82nd begins a new run on the next row
  EXPECT_EQ(rig.CursorColumn(), 2);
  EXPECT_EQ(rig.CursorRow(), 3);

  SetCursor(*rig.screen, 101, 7);  // column 100: one character, then the next row
  WriteText(*rig.screen, "de");
  EXPECT_EQ(rig.Char(21, 8), 'd');
  EXPECT_EQ(rig.Char(1, 8), 'e');
  EXPECT_EQ(rig.CursorColumn(), 2);
  EXPECT_EQ(rig.CursorRow(), 8);

  SetCursor(*rig.screen, 1, 0);  // row 255 lies off the screen
  const platform::VideoMemory before = rig.Video();
  WriteText(*rig.screen, 'f');
  EXPECT_EQ(rig.Video().cells, before.cells);
  SetCursor(*rig.screen, 257, 258);  // only the low 8 bits count
  EXPECT_EQ(rig.CursorColumn(), 1);
  EXPECT_EQ(rig.CursorRow(), 2);
}

TEST(TextScreen, ControlBytes) {
  ScreenRig rig;
  SetCursor(*rig.screen, 1, 5);
  WriteText(*rig.screen, "ab\x08\x08\x08" "c\x07\n" "d\r" "e");
  EXPECT_EQ(rig.Text(5, 1, 2), "cb");  // backspace erases nothing and stops at column 1
  EXPECT_EQ(rig.Text(6, 1, 2), "ed");  // LF keeps the column, CR returns to column 1
  EXPECT_EQ(rig.Video().beeps, 1u);
  EXPECT_EQ(rig.CursorColumn(), 2);
  EXPECT_EQ(rig.CursorRow(), 6);
  WriteText(*rig.screen, common::ShortText(std::string("\0", 1)));
  EXPECT_EQ(rig.Char(2, 6), 0);  // byte 0 is a character like any other
  SetCursor(*rig.screen, 5, 25);
  WriteText(*rig.screen, "\n");
  EXPECT_EQ(rig.CursorRow(), 25);
  EXPECT_EQ(rig.Text(5, 1, 1), "e");  // the screen moved up
}

TEST(TextScreen, WriteTextDoesNothingWhileAFailureIsPending) {
  ScreenRig rig;
  SetCursor(*rig.screen, 3, 3);
  rig.io.code = 2;
  rig.machine->Keys().RequestBreak();  // not even the break is looked at
  WriteText(*rig.screen, "abc\a");
  EXPECT_EQ(rig.Text(3, 3, 5), "   ");
  EXPECT_EQ(rig.CursorColumn(), 3);
  EXPECT_EQ(rig.Video().beeps, 0u);
}

TEST(TextScreen, WriteAtPlacesCellsAndLeavesTheCursor) {
  ScreenRig rig;
  SetCursor(*rig.screen, 40, 10);
  WriteAt(*rig.screen, 1, 1, 15, 20, common::ShortText(std::string(100, 'w')));
  EXPECT_EQ(rig.Text(1), std::string(80, 'w'));
  EXPECT_EQ(rig.Text(2, 1, 21), std::string(20, 'w') + " ");
  EXPECT_EQ(rig.Attr(20, 2), (15 + 16 * 20) % 256);
  EXPECT_EQ(rig.CursorColumn(), 40);
  EXPECT_EQ(rig.CursorRow(), 10);
  EXPECT_EQ(rig.screen->CurrentAttribute, 7);
  WriteAt(*rig.screen, 78, 25, 1, 0, "xyz!");  // runs off the end of the screen
  EXPECT_EQ(rig.Text(25, 78, 80), "xyz");
  WriteAt(*rig.screen, 0, 1, 1, 0, "qr");  // column 0 is before the first cell
  EXPECT_EQ(rig.Char(1, 1), 'r');
}

TEST(TextScreen, Colours) {
  ScreenRig rig;
  TextScreen& screen = *rig.screen;
  SetBackground(screen, 3);
  SetForeground(screen, 17);
  EXPECT_EQ(screen.CurrentAttribute, 0x80 | 0x30 | 1);  // blink with foreground 1
  SetBackground(screen, 10);
  EXPECT_EQ(screen.CurrentAttribute, 0x80 | 0x20 | 1);  // background 2, the rest kept
  SetForeground(screen, 14);
  EXPECT_EQ(screen.CurrentAttribute, 0x2E);  // a plain colour clears blink
  ClearScreen(screen);
  EXPECT_EQ(screen.CurrentAttribute, 0x2E);
  EXPECT_EQ(rig.Video().At(79, 24), (platform::Cell{' ', 7}));
  EXPECT_EQ(rig.CursorColumn(), 1);
  EXPECT_EQ(rig.CursorRow(), 1);
}

TEST(TextScreen, ReadKeyGivesExtendedKeysInTwoCalls) {
  ScreenRig rig("\x1b[Cq");
  EXPECT_EQ(ReadKey(*rig.screen), 0);
  EXPECT_EQ(ReadKey(*rig.screen), 77);
  EXPECT_EQ(ReadKey(*rig.screen), 'q');
  EXPECT_EQ(rig.ExitCodeOf([&] { ReadKey(*rig.screen); }), 255);  // the piped keys have ended
}

// A terminal whose user typed only the right arrow: between the two codes
// the keyboard buffer is empty, and the second code comes without a wait.
TEST(TextScreen, KeyWaitingDoesNotSeeTheHeldScanCode) {
  test_support::TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "\x1b[C", 3), 3);
  std::string error;
  auto machine = test_support::MachineBuilder(dir.Path()).Input(platform::DescriptorInput(fds[0], true)).Start(error);
  ASSERT_TRUE(machine) << error;
  common::PendingIoStatus io;
  TextScreen screen(*machine, io);
  EXPECT_EQ(ReadKey(screen), 0);
  EXPECT_FALSE(KeyWaiting(screen));
  EXPECT_EQ(ReadKey(screen), 77);  // the input stays open: a wait here would hang
  machine.reset();
  close(fds[0]);
  close(fds[1]);
}

TEST(TextScreen, PendingExtendedKeyComesBeforeTheNextKeystroke) {
  ScreenRig rig("\x1bOPz");
  EXPECT_TRUE(KeyWaiting(*rig.screen));
  EXPECT_EQ(ReadKey(*rig.screen), 0);
  rig.io.code = 5;  // key reading is no file operation
  EXPECT_TRUE(KeyWaiting(*rig.screen));  // the z in the buffer, not the held scan code
  EXPECT_EQ(ReadKey(*rig.screen), 59);
  EXPECT_EQ(ReadKey(*rig.screen), 'z');
}

TEST(TextScreen, CtrlBreakWritesCaretCAndEndsWith255) {
  {
    ScreenRig rig("ab");  // the end of the input while a key is awaited is a Ctrl-Break
    SetCursor(*rig.screen, 10, 25);
    EXPECT_EQ(ReadKey(*rig.screen), 'a');
    EXPECT_EQ(rig.ExitCodeOf([&] {
      ReadKey(*rig.screen);
      ReadKey(*rig.screen);
    }), 255);
    EXPECT_EQ(rig.Text(24, 10, 11), "^C");  // then the line end scrolled the screen
    EXPECT_EQ(rig.CursorColumn(), 1);
    EXPECT_EQ(rig.CursorRow(), 25);
  }
  {
    ScreenRig rig("xyz");
    EXPECT_TRUE(KeyWaiting(*rig.screen));
    rig.machine->Keys().RequestBreak();
    SetCursor(*rig.screen, 5, 5);
    EXPECT_EQ(rig.ExitCodeOf([&] { WriteText(*rig.screen, "hi"); }), 255);
    EXPECT_EQ(rig.Text(5, 5, 8), "hi^C");
    EXPECT_EQ(rig.CursorRow(), 6);
    EXPECT_FALSE(rig.machine->Keys().Waiting());  // the keys typed ahead are gone
  }
}

TEST(TextScreen, TheEmptyFileNameWritesToTheScreen) {
  ScreenRig rig;
  common::TextFile console(rig.machine->Fs(), rig.io);
  SetCursor(*rig.screen, 3, 4);
  console.Assign("");
  console.Create();
  console.WriteLine("out");
  console.WriteByte('!');
  EXPECT_EQ(rig.io.code, 0);
  EXPECT_EQ(rig.Text(4, 3, 5), "out");  // at once, without a close
  EXPECT_EQ(rig.Char(1, 5), '!');  // after the line end's CR LF
  console.Close();
  EXPECT_EQ(rig.io.code, 0);
}

}  // namespace
