// The recording against the host folders it stands for, on sequences of DOS
// operations written out by hand (the fuzz target drive_differential makes
// up others): every step answers alike on a recording over one folder and
// on the host folders of its copy, and the trees agree afterwards
// (fuzz/drive_differential_check.h). In both ways of resolving names.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/drive_differential_check.h"
#include "tests/support/resolution_modes.h"

namespace {

using Op = vlfuzz::DriveStep::Op;
using vlfuzz::DriveStep;

// Fills the fields the operations share and does not touch count or target, which Read and Copy
// set afterwards. The string in other is whatever second text the operation takes: the new name
// for a rename, the bytes for a write. With no slot given, the step uses slot 0.
DriveStep Do(Op op, std::string name, int slot = 0, std::string other = {}) {
  DriveStep step;
  step.op = op;
  step.name = std::move(name);
  step.slot = slot;
  step.other = std::move(other);
  return step;
}
// The bytes travel in other and the name stays empty. A plain literal ends at its first zero byte,
// so data holding one needs a std::string built with its length.
DriveStep Write(int slot, std::string bytes) { return Do(Op::kWrite, {}, slot, std::move(bytes)); }
DriveStep Read(int slot, std::uint32_t count) {
  DriveStep step = Do(Op::kRead, {}, slot);
  step.count = count;
  return step;
}
DriveStep Close(int slot) { return Do(Op::kClose, {}, slot); }
DriveStep Rename(std::string from, std::string to) { return Do(Op::kRename, std::move(from), 0, std::move(to)); }
// The source handle goes in slot and the destination in target, so Copy(2, 3, 70000) asks for up
// to 70000 bytes from slot 2 into slot 3.
DriveStep Copy(int from, int to, std::uint32_t count) {
  DriveStep step = Do(Op::kCopy, {}, from);
  step.target = to;
  step.count = count;
  return step;
}

// Code page 437 has the light shade at 0xB0, which takes three bytes in UTF-8: 86 of them make
// 258, past the 255 a Linux file name may have, while 85 fit exactly.
const std::string kTooLong(86, '\xB0');  // 258 bytes on the host
const std::string kLongest(85, '\xB0');  // 255

struct Sequence {
  const char* what;
  std::vector<DriveStep> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Sequence. Without it a failure would show the parameter as raw bytes.
void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.what; }

class RecordingAgainstTheDisk
    : public ::testing::TestWithParam<std::tuple<Sequence, test_support::Resolution>> {
 private:
  // A member, so that it is constructed from the parameter before the test body runs and destroyed
  // only after it.
  test_support::ForcedResolution forced_{std::get<1>(GetParam())};
};

// The comparison returns text, empty when both sides agree, so a failure prints what differed.
// Only the steps are passed on; the resolution mode acts through the fixture.
TEST_P(RecordingAgainstTheDisk, AnswersAndLeavesTheTreeAsTheDiskDoes) {
  EXPECT_EQ(vlfuzz::CompareRecording(std::get<0>(GetParam()).steps), "");
}

// No row states expected answers, since the two sides are compared with each other; steps that get
// refused therefore belong here too. Names are code page 437 bytes: \x81 and \x9A are the small
// and capital u umlaut. The letters b and e after them are also written as hex escapes, because a
// hex escape would otherwise swallow them as further digits.
const Sequence kSequences[] = {
    {"a folder made is entered and written into",
     {Do(Op::kMakeDir, "APP"), Do(Op::kChangeDir, "app"), Do(Op::kCreate, "new.txt"), Write(0, "line\r\n"), Close(0),
      Do(Op::kOpenRead, "C:\\APP\\NEW.TXT", 1), Read(1, 300), Do(Op::kChangeDir, ".."), Do(Op::kIsDirectory, "App"),
      Do(Op::kMakeDir, "app\\x\\y")}},
    {"a file with two names is not appended to, and a create leaves its other name",
     {Do(Op::kAppend, "LINKED.TXT"), Do(Op::kCreate, "linked.txt"), Write(0, "new"), Close(0),
      Do(Op::kOpenRead, "SUB\\ALSO.TXT", 1), Read(1, 300), Do(Op::kAppend, "SUB\\ALSO.TXT", 2), Write(2, "+"),
      Do(Op::kAppend, "OUTLINK.TXT", 3), Do(Op::kCreate, "OUTLINK.TXT", 3), Write(3, "mine")}},
    {"a folder of the drive renamed keeps its contents and leaves its old name",
     {Rename("SUB", "MOVED"), Do(Op::kOpenRead, "SUB\\A.TXT"), Do(Op::kOpenRead, "moved\\a.txt"), Read(0, 7),
      Do(Op::kChangeDir, "MOVED\\Deep"), Do(Op::kCreate, "x.txt", 1), Write(1, "deep"), Rename("\\MOVED", "\\MOVED\\Deep\\IN"),
      Rename("C:\\MOVED\\A.TXT", "D:\\A.TXT"), Rename("\\MOVED\\A.TXT", "\\A.TXT"), Do(Op::kChangeDir, "\\")}},
    {"the exact spelling first, else the first in byte order",
     {Do(Op::kOpenRead, "readme.TXT"), Read(0, 300), Do(Op::kCreate, "Readme.txt", 1), Write(1, "again"),
      Rename("Docs", "Papers"), Do(Op::kOpenRead, "docs\\x.txt", 2), Read(2, 300), Do(Op::kMakeDir, "readme.txt"),
      Rename("\x81\x62\x65r\\X.TXT", "\x9A\x42\x45R\\y.txt"), Do(Op::kChangeDir, "\x81\x42\x45R")}},
    {"an append cuts at the end mark, and a file written twice is one file",
     {Do(Op::kAppend, "setup.ini"), Write(0, "a=2\r\n"), Close(0), Do(Op::kCreate, "NEW.TXT", 1), Write(1, "first"),
      Close(1), Do(Op::kCreate, "new.txt", 1), Write(1, "second\x1A"), Close(1), Do(Op::kAppend, "NEW.TXT", 2),
      Write(2, "+"), Do(Op::kOpenRead, "new.txt", 3), Read(3, 300), Do(Op::kAppend, "EMPTY.TXT", 2), Write(2, "x")}},
    {"names too long, devices, dots and drives not mapped",
     {Do(Op::kMakeDir, kTooLong), Do(Op::kMakeDir, kLongest), Do(Op::kCreate, kLongest + "\\" + kTooLong),
      Do(Op::kCreate, kLongest + "\\" + kLongest), Rename("A.TXT", kTooLong), Rename("SUB\\A.TXT", kTooLong),
      Do(Op::kCreate, "NUL", 1), Write(1, "gone"), Do(Op::kCreate, "sub\\PRN.TXT", 2), Write(2, "x"),
      Do(Op::kOpenRead, "E:\\x"), Do(Op::kChangeDir, "E:\\"), Do(Op::kSelectDrive, "E"), Do(Op::kMakeDir, "a*b"),
      Do(Op::kCreate, "C:\\..\\..\\dots.txt", 3), Do(Op::kMakeDir, "."), Do(Op::kSelectDrive, "D"),
      Do(Op::kMakeDir, "DIR\\..\\NEW"), Do(Op::kChangeDir, "new"), Do(Op::kMakeDir, "")}},
    {"copies from the large file move its bytes and stop at its end",
     {Do(Op::kOpenRead, "BIG.BIN"), Do(Op::kCreate, "D:\\COPY.BIN", 1), Copy(0, 1, 70000), Copy(0, 1, 70000),
      Close(1), Do(Op::kOpenRead, "D:\\COPY.BIN", 2), Read(2, 7), Do(Op::kCreate, "SUB\\TWO.BIN", 3),
      Copy(2, 3, 70000), Copy(3, 2, 7), Do(Op::kCreate, "NUL", 1), Copy(2, 1, 300)}},
    {"a file the run reads is not created over",
     {Do(Op::kOpenRead, "BIG.BIN"), Do(Op::kCreate, "big.bin", 1), Close(0), Do(Op::kCreate, "big.bin", 1),
      Do(Op::kCreate, "SUB", 2), Do(Op::kOpenRead, "sub", 2), Write(0, "x"), Read(1, 7), Close(3)}},
};

INSTANTIATE_TEST_SUITE_P(
    Sequences, RecordingAgainstTheDisk,
    ::testing::Combine(::testing::ValuesIn(kSequences),
                       ::testing::Values(test_support::Resolution::kKernel, test_support::Resolution::kWalk)),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here and needs each name to be
      // unique, so two descriptions must not differ in punctuation alone. The first sequence
      // becomes a_folder_made_is_entered_and_written_into_KernelLookup, and its twin ends in
      // _DescriptorWalk.
      std::string name;
      for (const char c : std::string(std::get<0>(info.param).what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name + (std::get<1>(info.param) == test_support::Resolution::kKernel ? "_KernelLookup" : "_DescriptorWalk");
    });

}  // namespace
