/*
 * Drives a whole machine through its public calls and checks the screen, the keys, the break and
 * the exit codes. Each test builds a machine on its own temporary directory with a fixed string as
 * its complete key input, so the end of that string is an event the tests meet too. Text goes in
 * through the console and is read back from video memory, or from a file once the machine has
 * finished. Calls that end the run are wrapped so that their exit code comes back as a value.
 */
#include "platform/machine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/test_builder.h"

namespace {

using platform::KeyStroke;
using platform::Machine;

std::unique_ptr<Machine> StartOn(const test_support::TempDir& dir, const std::string& keys, int outputFd = -1) {
  std::string error;
  auto machine = test_support::MachineBuilder(dir.Path()).Keys(keys).Output(outputFd).Start(error);
  EXPECT_TRUE(machine) << error;
  return machine;
}

void Write(Machine& machine, const std::string& text) {
  machine.ConsoleWrite(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Row and column count from 0, and blank cells come back as spaces, so expected strings must
// include the padding: "ab " also proves that nothing follows the b.
std::string Row(const Machine& machine, int row0, int from, int count) {
  std::string text;
  for (int column = from; column < from + count; ++column)
    text.push_back(static_cast<char>(const_cast<Machine&>(machine).Video().At(column, row0).character));
  return text;
}

TEST(Machine, StartsWithABlankScreen) {
  test_support::TempDir dir;
  auto machine = StartOn(dir, "");
  const platform::VideoMemory& video = machine->Video();
  for (const platform::Cell& cell : video.cells) ASSERT_EQ(cell, (platform::Cell{' ', 7}));
  EXPECT_EQ(video.cursorColumn, 0);
  EXPECT_EQ(video.cursorRow, 0);
  EXPECT_EQ(machine->Fs().CurrentDir(), "C:\\");
}

// The only drive, C, maps to one directory while the machine starts in another, so no DOS path can
// name the current directory.
TEST(Machine, StartFailsWhenTheCurrentDirectoryIsOnNoDrive) {
  test_support::TempDir drive, elsewhere;
  std::string error;
  EXPECT_EQ(test_support::MachineBuilder(elsewhere.Path()).Drives("C=" + drive.Path()).Start(error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(Machine, KeysThenTheEndOfPipedInputIsABreakOnce) {
  test_support::TempDir dir;
  auto machine = StartOn(dir, "a\x1b[C");
  EXPECT_TRUE(machine->KeyWaiting());
  EXPECT_EQ(machine->ReadKeyStroke(), (KeyStroke{'a', 30, 0}));
  EXPECT_EQ(machine->ReadKeyStroke(), (KeyStroke{0, 77, 0}));
  EXPECT_FALSE(machine->BreakRequested());

  EXPECT_TRUE(machine->KeyWaiting());  // the end of the input: (0, 0) waits
  EXPECT_TRUE(machine->BreakRequested());
  EXPECT_EQ(machine->ReadKeyStroke(), (KeyStroke{0, 0, 0}));
  // Without clearing the break here, the two checks below could not tell a new break from the old
  // one.
  machine->ClearBreak();
  EXPECT_FALSE(machine->KeyWaiting());  // only once for a polling loop
  EXPECT_FALSE(machine->BreakRequested());

  // A wait that could last for ever is a break every time.
  EXPECT_EQ(machine->ReadKeyStroke(), (KeyStroke{0, 0, 0}));
  EXPECT_TRUE(machine->BreakRequested());
}

TEST(Machine, FlushKeysEmptiesTheBuffer) {
  test_support::TempDir dir;
  auto machine = StartOn(dir, "x");
  ASSERT_TRUE(machine->KeyWaiting());
  machine->FlushKeys();
  EXPECT_FALSE(machine->Keys().Waiting());
}

TEST(Machine, ConsoleWritesAtTheCursorAndEndsOnABreak) {
  test_support::TempDir dir;
  auto machine = StartOn(dir, "qq");
  Write(*machine, "ab\r\nc");
  EXPECT_EQ(Row(*machine, 0, 0, 3), "ab ");
  EXPECT_EQ(Row(*machine, 1, 0, 2), "c ");

  // This brings typed keys into the buffer first, so the last check shows that the break discarded
  // them.
  ASSERT_TRUE(machine->KeyWaiting());
  machine->Keys().RequestBreak();
  EXPECT_EQ(test_support::ExitCodeOf([&] { Write(*machine, "d"); }), 255) << "the break ends the run";
  // The d is written before the break takes effect, then ^C and a new line, which leaves the
  // cursor at column 0 of row 2.
  EXPECT_EQ(Row(*machine, 1, 0, 5), "cd^C ");
  EXPECT_EQ(machine->Video().cursorColumn, 0);
  EXPECT_EQ(machine->Video().cursorRow, 2);
  EXPECT_FALSE(machine->BreakRequested());
  EXPECT_FALSE(machine->Keys().Waiting());
}

TEST(Machine, ConsoleReadGivesTheBytesAfterTheLastKeystrokeThenTheEnd) {
  test_support::TempDir dir;
  auto machine = StartOn(dir, "x\rrest of it");
  EXPECT_EQ(machine->ReadKeyStroke().character, 'x');
  EXPECT_EQ(machine->ReadKeyStroke().character, 13);
  std::string got;
  std::uint8_t buffer[4];
  // The buffer is smaller than the text, so its 10 bytes need at least three reads; a count of 0
  // marks the end.
  for (std::size_t n; (n = machine->ConsoleRead(buffer, sizeof buffer)) > 0;)
    got.append(reinterpret_cast<char*>(buffer), n);
  EXPECT_EQ(got, "rest of it");
}

TEST(Machine, EndProcessThrowsTheExitCode) {
  test_support::TempDir dir;
  auto machine = StartOn(dir, "");
  EXPECT_EQ(test_support::ExitCodeOf([&] { machine->EndProcess(0); }), 0);
}

TEST(Machine, OutputThatIsNoTerminalGetsTheFinalScreenOnceAtTheEnd) {
  test_support::TempDir dir;
  const std::string path = dir / "screen.txt";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  {
    // The inner scope destroys the machine before its descriptor is closed, and the file check
    // after it would also catch a second copy of the screen.
    auto machine = StartOn(dir, "", fd);
    Write(*machine, "Hello\r\n\xb1");
    machine->Refresh();
    EXPECT_EQ(dir.Read("screen.txt"), "");  // nothing while running
    machine->Finish();
    machine->Finish();
  }
  ::close(fd);
  // Two text rows plus 23 empty ones make 25 lines, without trailing blanks; byte B1 of CP437
  // comes out as U+2592 in UTF-8.
  EXPECT_EQ(dir.Read("screen.txt"), "Hello\n\u2592\n" + std::string(23, '\n'));
}

}  // namespace
