/*
 * Runs DosFs against real folders for C: and D: and compares both the DOS error codes and what is
 * left on the host's disk. Drives makes the temporary folders and the file system on them; ReadAll
 * and WriteAll wrap open, transfer and close, and ReadAll turns a failure into text such as "error
 * 2". Host files are laid out through d.temp before the DOS calls, and host names are UTF-8 while
 * DOS names are code page 437 bytes. Tables of cases either start on fresh drives per row or run
 * as steps that build on one another.
 */
#include "platform/dos_fs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/platform/dos_fs_fixture.h"

namespace {

using dos_fs_test::Drives;
using dos_fs_test::ReadAll;
using dos_fs_test::WriteAll;
namespace dos = platform::dos;

// A lookup first wants the exact bytes, then compares upper-cased names. When several spellings
// match, byte order on the host decides: README.TXT comes before Readme.txt because 'E' (45) is
// less than 'e' (65).
TEST(DosFsNames, LooksNamesUpCaseInsensitivelyExactSpellingFirst) {
  Drives d;
  d.temp.Write("c/Readme.txt", "mixed");
  d.temp.Write("c/README.TXT", "upper");
  d.temp.Write("c/\xC3\x9C" "ber/f.txt", "umlaut");  // Über
  d.temp.Write("c/bad\xFF" "name", "invisible");     // no UTF-8: DOS never sees it
  d.temp.Write("d/Deep/x.txt", "on d");
  auto& fs = d.Fs();
  const struct {
    const char* name;
    const char* contents;
  } cases[] = {
      {"Readme.txt", "mixed"},
      {"README.TXT", "upper"},
      {"readme.TXT", "upper"},  // no exact spelling: the first in byte order
      {"\x9A" "BER\\F.TXT", "umlaut"},
      {"\x81" "ber\\f.txt", "umlaut"},  // ü upper-cases to Ü
      {"C:\\..\\..\\Readme.txt", "mixed"},
      {"d:\\deep\\X.TXT", "on d"},
      {"bad\xFF" "name", "error 2"},
      {"q:\\x", "error 3"},
  };
  for (const auto& row : cases) EXPECT_EQ(ReadAll(fs, row.name), row.contents) << row.name;
  // HostPath also answers for files that do not exist yet. Surplus ".." steps stop at the drive's
  // root, so they cannot climb out of c/.
  EXPECT_EQ(fs.HostPath("C:\\..\\..\\..\\x"), d.temp / "c/x");
  // The folder that exists is matched on disk, and the new last name is converted from code page
  // 437 to UTF-8: byte 81 becomes C3 BC.
  EXPECT_EQ(fs.HostPath("\x9A" "ber\\N\x81.txt"), d.temp / "c/\xC3\x9C" "ber/N\xC3\xBC.txt");
  EXPECT_FALSE(fs.HostPath("Q:\\x"));
}

TEST(DosFsNames, NewNamesAreMadeAsWrittenAndFoundInAnySpellingAfterwards) {
  Drives d;
  d.temp.Write("c/other.txt", "x");
  auto& fs = d.Fs();
  ASSERT_EQ(ReadAll(fs, "OTHER.TXT"), "x");  // the folder is read once here
  // This name was not there at the first read, so the lookups that follow depend on the new file
  // being known as well.
  ASSERT_EQ(WriteAll(fs, "N\x81.Txt", "one"), dos::kOk);
  EXPECT_EQ(d.temp.Read("c/N\xC3\xBC.Txt"), "one");
  EXPECT_EQ(WriteAll(fs, "N\x9A.TXT", "two"), dos::kOk);  // the same file, cut and rewritten
  // The first spelling stays: writing by another one must not leave a second file beside it.
  EXPECT_EQ(d.temp.Listing(), "c/\nc/N\xC3\xBC.Txt\nc/other.txt\nd/\noutside/\n");
  EXPECT_EQ(ReadAll(fs, "n\x81.txt"), "two");
  EXPECT_EQ(fs.MakeDir("Sub"), dos::kOk);
  EXPECT_EQ(fs.MakeDir("SUB"), dos::kAccessDenied);
  EXPECT_EQ(fs.Rename("n\x81.txt", "sub\\Moved.txt"), dos::kOk);
  // After the rename the old name has to be forgotten in its folder and the new one known in Sub,
  // in any case.
  EXPECT_EQ(ReadAll(fs, "N\x9A.TXT"), "error 2");
  EXPECT_EQ(ReadAll(fs, "SUB\\MOVED.TXT"), "two");
  EXPECT_EQ(d.temp.Read("c/Sub/Moved.txt"), "two");
}

TEST(DosFsFiles, OpenFailuresGiveDosCodes) {
  Drives d;
  d.temp.Write("c/file.txt", "x");
  d.temp.MakeDirs("c/sub");
  auto& fs = d.Fs();
  const struct {
    const char* name;
    platform::DosError read;
    platform::DosError create;
    platform::DosError append;
  } cases[] = {
      {"missing.txt", dos::kFileNotFound, dos::kOk, dos::kFileNotFound},
      {"nodir\\x.txt", dos::kPathNotFound, dos::kPathNotFound, dos::kPathNotFound},
      {"file.txt\\x", dos::kPathNotFound, dos::kPathNotFound, dos::kPathNotFound},
      {"sub", dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied},
      {"C:\\", dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied},
      {"Q:\\x.txt", dos::kPathNotFound, dos::kPathNotFound, dos::kPathNotFound},
      {"a?.txt", dos::kPathNotFound, dos::kPathNotFound, dos::kPathNotFound},
  };
  // The order of the three opens matters. Create makes missing.txt, so a read or append tried
  // after it would find the file and no longer give the code in the table.
  for (const auto& row : cases) {
    platform::DosHandle file;
    EXPECT_EQ(fs.OpenRead(row.name, file), row.read) << row.name;
    // A failed open has to leave the handle closed, as the next open uses the same one.
    EXPECT_EQ(file.IsOpen(), row.read == dos::kOk);
    EXPECT_EQ(fs.OpenAppend(row.name, file), row.append) << row.name;
    EXPECT_EQ(fs.Create(row.name, file), row.create) << row.name;
    if (file.IsOpen()) {
      EXPECT_EQ(fs.Close(file), dos::kOk);
    }
    // By now the handle was either closed just above or not opened at all; closing it again is an
    // error, not a silent success.
    EXPECT_EQ(fs.Close(file), dos::kFileNotOpen);
  }
  platform::DosHandle reader;
  ASSERT_EQ(fs.OpenRead("file.txt", reader), dos::kOk);
  const std::uint8_t byte = 'y';
  // The handle remembers how it was opened, so a write through a reader is refused even though the
  // file itself could be written.
  EXPECT_EQ(fs.Write(reader, &byte, 1), dos::kNotOpenForOutput);
  EXPECT_EQ(fs.Close(reader), dos::kOk);
}

TEST(DosFsFiles, CreateRefusesAFileThisRunIsReading) {
  Drives d;
  d.temp.Write("c/vlinstal.log", "script");
  std::filesystem::create_symlink("vlinstal.log", d.temp / "c/alias.log");
  auto& fs = d.Fs();
  platform::DosHandle script;
  ASSERT_EQ(fs.OpenRead("vlinstal.log", script), dos::kOk);
  // One file under three names: another case, a path with a drive and a dot, and a symbolic link.
  // The refusal has to go by the file reached, not by the spelling.
  for (const char* name : {"VLINSTAL.LOG", "c:\\.\\vlinstal.log", "alias.log"}) {
    platform::DosHandle target;
    EXPECT_EQ(fs.Create(name, target), dos::kAccessDenied) << name;
    EXPECT_FALSE(target.IsOpen());
  }
  // Create cuts an existing file to nothing, so the refusal must come before the cut; otherwise
  // the script would be lost while it is being read.
  EXPECT_EQ(d.temp.Read("c/vlinstal.log"), "script");
  EXPECT_EQ(ReadAll(fs, "vlinstal.log"), "script");  // a second reader closes; the first still holds it
  platform::DosHandle target;
  EXPECT_EQ(fs.Create("vlinstal.log", target), dos::kAccessDenied);
  // With the last reader gone the same Create succeeds.
  ASSERT_EQ(fs.Close(script), dos::kOk);
  EXPECT_EQ(WriteAll(fs, "vlinstal.log", "new"), dos::kOk);
  EXPECT_EQ(d.temp.Read("c/vlinstal.log"), "new");
}

// The search for the end mark (1A) covers the tail of the file only. With 201 bytes the last 128
// begin at offset 73, so a mark at 0 is kept as data and one at 100 cuts. In the last row there
// are 203 bytes and the tail begins at 75: the mark at 1 stays and the one at 102 cuts.
TEST(DosFsFiles, AppendCutsAtTheFirstEndMarkAmongTheLast128Bytes) {
  const std::string a100(100, 'a');
  const struct {
    std::string before;
    std::string after;
  } cases[] = {
      {"", "+"},
      {"abc", "abc+"},
      {"abc\x1A", "abc+"},
      {"ab\x1A" "cd\x1A", "ab+"},
      {"\x1A" + a100 + a100, "\x1A" + a100 + a100 + "+"},      // 201 bytes: the mark lies before the last 128
      {a100 + "\x1A" + a100, a100 + "+"},                      // at 100 of 201: among the last 128
      {"x\x1A" + a100 + "\x1A" + a100, "x\x1A" + a100 + "+"},  // only the later one counts
  };
  for (const auto& row : cases) {
    Drives d;
    d.temp.Write("c/setup.ini", row.before);
    auto& fs = d.Fs();
    // The last argument asks WriteAll for an append instead of a Create.
    EXPECT_EQ(WriteAll(fs, "SETUP.INI", "+", true), dos::kOk);
    EXPECT_EQ(d.temp.Read("c/setup.ini"), row.after) << row.before.size();
  }
}

// An append that is its run's first change on its file system: the run
// keeps that open file for the file system's flush, yet the file's lock
// goes with the close, so that another installer appends at once.
TEST(DosFsFiles, AnAppendGivesItsLockBackAtItsClose) {
  Drives d;
  d.temp.Write("c/setup.ini", "[setup]\r\n\x1a");
  auto& first = d.Fs();
  EXPECT_EQ(WriteAll(first, "SETUP.INI", "a=1\r\n", true), dos::kOk);
  std::string error;
  // A second DosFs on the same folders stands for the other installer. It shares no state with the
  // first, so only the lock on the host's file could stand between them.
  const auto other = platform::DosFs::Start(d.Table(), d.temp / "c", error);
  ASSERT_TRUE(other) << error;
  EXPECT_EQ(WriteAll(*other, "SETUP.INI", "b=2\r\n", true), dos::kOk);
  EXPECT_EQ(other->LastRefusal(), platform::Refusal::kNone);
  // The flush comes after the other's append, and the file is read after that, so a flush that
  // disturbed the newer bytes would show.
  EXPECT_EQ(first.SyncChangedDrives(), dos::kOk);
  EXPECT_EQ(d.temp.Read("c/setup.ini"), "[setup]\r\na=1\r\nb=2\r\n");
}

// A console kept in memory: what is written is collected, and the typed text is handed out once.
// After that reads return 0, which ends a reader that goes on until nothing comes.
class Console final : public platform::ConsoleDevice {
 public:
  std::string written;
  std::string typed = "keys";
  void ConsoleWrite(const std::uint8_t* bytes, std::size_t count) override {
    written.append(reinterpret_cast<const char*>(bytes), count);
  }
  std::size_t ConsoleRead(std::uint8_t* buffer, std::size_t capacity) override {
    // A small buffer gets the front of the text and the rest waits for the next read.
    const std::size_t count = std::min(capacity, typed.size());
    std::copy_n(typed.begin(), count, buffer);
    typed.erase(0, count);
    return count;
  }
};

// A device name wins over the folder before it and the extension after it, so even a folder that
// does not exist is no error. PRN, AUX, COM and LPT refuse output as not ready, yet reading them
// gives an empty result and not an error.
TEST(DosFsDevices, DevicesOpenEverywhereAndTouchNoDisk) {
  Drives d;
  d.temp.MakeDirs("c/sub");
  auto& fs = d.Fs();
  Console console;
  fs.AttachConsole(&console);
  const std::string before = d.temp.Listing();
  const struct {
    const char* name;
    platform::DosError write;
    const char* read;
  } cases[] = {
      {"NUL", dos::kOk, ""},
      {"sub\\nul.txt", dos::kOk, ""},
      {"nowhere\\NUL:", dos::kOk, ""},
      {"con", dos::kOk, "keys"},
      {"PRN", dos::kDriveNotReady, ""},
      {"c:\\sub\\lpt1.log", dos::kDriveNotReady, ""},
      {"COM2", dos::kDriveNotReady, ""},
      {"aux.", dos::kDriveNotReady, ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(WriteAll(fs, row.name, "hi"), row.write) << row.name;
    EXPECT_EQ(WriteAll(fs, row.name, "hi", true), row.write) << row.name;
    EXPECT_EQ(ReadAll(fs, row.name), row.read) << row.name;
  }
  // The con row wrote "hi" twice, once by Create and once by append.
  EXPECT_EQ(console.written, "hihi");
  platform::DosHandle empty;
  // OpenConsole reaches the same attached console without going through a name.
  ASSERT_EQ(fs.OpenConsole(empty), dos::kOk);
  EXPECT_EQ(fs.Write(empty, reinterpret_cast<const std::uint8_t*>("!"), 1), dos::kOk);
  EXPECT_EQ(console.written, "hihi!");
  EXPECT_EQ(fs.MakeDir("nul"), dos::kAccessDenied);
  EXPECT_EQ(fs.Rename("con", "x"), dos::kAccessDenied);
  // A device has no file on the host, so there is no path to give.
  EXPECT_FALSE(fs.HostPath("prn"));
  EXPECT_EQ(d.temp.Listing(), before);
}

TEST(DosFsFiles, CopyMovesBytesAndStopsAtTheSourceEnd) {
  Drives d;
  // 3145745 bytes, 17 past a whole number of pages, so the end of the source falls inside a page.
  std::string pack(3 * 1024 * 1024 + 17, '\0');
  // The pattern repeats after 251 bytes, which shares no factor with the page size; a block copied
  // from the wrong page therefore does not match.
  for (std::size_t i = 0; i < pack.size(); ++i) pack[i] = static_cast<char>(i * 7 % 251);
  d.temp.Write("c/setup.pak", pack);
  auto& fs = d.Fs();
  constexpr std::uint64_t kTwoMiB = 2 << 20;
  constexpr std::uint64_t kTwentyPages = std::uint64_t{20} * 4096;
  const struct {
    const char* target;
    const char* host;  // nullptr for a device
    std::uint64_t count;
    std::uint64_t copied;
  } cases[] = {
      {"d:\\pages.bin", "d/pages.bin", kTwentyPages, kTwentyPages},  // both at the start of a page
      {"d:\\one.bin", "d/one.bin", 10, 10},
      {"two.bin", "c/two.bin", kTwoMiB, kTwoMiB},
      {"three.bin", "c/three.bin", kTwoMiB, pack.size() - kTwentyPages - 10 - kTwoMiB},  // runs past the end
      {"nul", nullptr, 5, 0},
  };
  platform::DosHandle from;
  // One source handle serves all rows, so each copy goes on where the last one stopped. After the
  // ten-byte row it stands at 81930, no longer at the start of a page.
  ASSERT_EQ(fs.OpenRead("setup.pak", from), dos::kOk);
  std::size_t offset = 0;
  for (const auto& row : cases) {
    platform::DosHandle to;
    ASSERT_EQ(fs.Create(row.target, to), dos::kOk);
    std::uint64_t copied = 0;
    // Reaching the end of the source is no error: the call returns kOk and copied tells how much
    // there was. The fourth row asks for 2097152 bytes and gets the 966663 that remain; the fifth
    // finds nothing left.
    EXPECT_EQ(fs.Copy(from, to, row.count, copied), dos::kOk) << row.target;
    EXPECT_EQ(copied, row.copied) << row.target;
    EXPECT_EQ(fs.Close(to), dos::kOk);
    if (row.host != nullptr) {
      // Compared as a bool so that a mismatch prints the target's name and not megabytes of data.
      EXPECT_TRUE(d.temp.Read(row.host) == pack.substr(offset, row.copied)) << row.target;
    }
    offset += row.copied;
  }
  // Through a device on the other end the buffer does the work.
  platform::DosHandle again;
  ASSERT_EQ(fs.OpenRead("setup.pak", again), dos::kOk);
  platform::DosHandle nul;
  ASSERT_EQ(fs.Create("NUL", nul), dos::kOk);
  std::uint64_t copied = 0;
  EXPECT_EQ(fs.Copy(again, nul, 1500000, copied), dos::kOk);
  EXPECT_EQ(copied, 1500000u);
  EXPECT_EQ(fs.SyncChangedDrives(), dos::kOk);
  // A second flush with nothing written since has to succeed too.
  EXPECT_EQ(fs.SyncChangedDrives(), dos::kOk);
}

// The entries below c/, as "a.txt sub/ sub/b.txt".
std::string BelowC(const Drives& d) {
  std::istringstream lines(d.temp.Listing());
  std::string below;
  // The line for c/ itself and those of the other folders are dropped; the rest lose their first
  // two characters.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("c/", 0) == 0 && line != "c/") below += (below.empty() ? "" : " ") + line.substr(2);
  return below;
}

// A target that exists in any spelling refuses the rename. That includes the file's own name in
// another case (a.txt to A.txt), and a folder as target (SUB) does not mean a move into it. Across
// drives the answer is kNotSameDevice, with no copy made instead.
TEST(DosFsRename, NeverReplacesAndStaysOnOneDrive) {
  const struct {
    const char* from;
    const char* to;
    platform::DosError error;
    const char* listing;  // below c/ afterwards
  } cases[] = {
      {"a.txt", "sub\\a.txt", dos::kOk, "B.txt sub/ sub/a.txt"},
      {"A.TXT", "New.txt", dos::kOk, "B.txt New.txt sub/"},
      {"missing", "y", dos::kFileNotFound, "B.txt a.txt sub/"},
      {"nodir\\a.txt", "y", dos::kPathNotFound, "B.txt a.txt sub/"},
      {"a.txt", "nodir\\a.txt", dos::kPathNotFound, "B.txt a.txt sub/"},
      {"a.txt", "b.TXT", dos::kAccessDenied, "B.txt a.txt sub/"},
      {"a.txt", "A.txt", dos::kAccessDenied, "B.txt a.txt sub/"},
      {"a.txt", "SUB", dos::kAccessDenied, "B.txt a.txt sub/"},
      {"a.txt", "d:\\a.txt", dos::kNotSameDevice, "B.txt a.txt sub/"},
      {"d:\\x.txt", "c:\\x.txt", dos::kNotSameDevice, "B.txt a.txt sub/"},
      {"a.txt", "b*.txt", dos::kPathNotFound, "B.txt a.txt sub/"},
  };
  for (const auto& row : cases) {
    // Fresh drives for each row, because a successful rename would change the listing the next row
    // expects.
    Drives d;
    d.temp.Write("c/a.txt", "a");
    d.temp.Write("c/B.txt", "b");
    d.temp.MakeDirs("c/sub");
    d.temp.Write("d/x.txt", "x");
    auto& fs = d.Fs();
    EXPECT_EQ(fs.Rename(row.from, row.to), row.error) << row.from << " -> " << row.to;
    EXPECT_EQ(BelowC(d), row.listing) << row.from << " -> " << row.to;
    EXPECT_EQ(d.temp.Read("c/B.txt"), "b");
    EXPECT_EQ(d.temp.Read("d/x.txt"), "x");
  }
}

// A name that is taken, by a file, a folder or the root, gives kAccessDenied; an unusable name, a
// missing parent or an unmapped drive gives kPathNotFound. A trailing backslash is accepted.
TEST(DosFsDirs, MakeDirCodes) {
  const struct {
    const char* name;
    platform::DosError error;
  } cases[] = {
      {"new", dos::kOk},          {"sub\\new\\", dos::kOk}, {"D:\\new", dos::kOk},  {"SUB", dos::kAccessDenied},
      {"a.txt", dos::kAccessDenied}, {"C:\\", dos::kAccessDenied}, {"nodir\\x", dos::kPathNotFound},
      {"a*", dos::kPathNotFound}, {"Q:\\x", dos::kPathNotFound}, {"", dos::kPathNotFound},
  };
  for (const auto& row : cases) {
    Drives d;
    d.temp.MakeDirs("c/sub");
    d.temp.Write("c/a.txt", "a");
    auto& fs = d.Fs();
    const std::string before = d.temp.Listing();
    EXPECT_EQ(fs.MakeDir(row.name), row.error) << row.name;
    // A refused call must leave no trace, such as a parent folder made on the way.
    if (row.error != dos::kOk) {
      EXPECT_EQ(d.temp.Listing(), before) << row.name;
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(*fs.HostPath(row.name))) << row.name;
    }
  }
}

TEST(DosFsDirs, ChangeDirKeepsEachDrivesDirectoryAndTheSpellingOnDisk) {
  Drives d;
  d.temp.MakeDirs("c/Games/New");
  d.temp.MakeDirs("d/Disc");
  d.temp.Write("c/a.txt", "a");
  auto& fs = d.Fs();
  const struct {
    const char* change;
    platform::DosError error;
    const char* current;
  } steps[] = {
      {"GAMES", dos::kOk, "C:\\Games"},
      {"new", dos::kOk, "C:\\Games\\New"},
      {"..\\..\\..", dos::kOk, "C:\\"},
      {"games\\new\\", dos::kOk, "C:\\Games\\New"},
      {"d:disc", dos::kOk, "C:\\Games\\New"},  // D:'s own directory moved; C: stays current
      {"\\a.txt", dos::kPathNotFound, "C:\\Games\\New"},
      {"\\missing", dos::kPathNotFound, "C:\\Games\\New"},
      {"Q:\\x", dos::kInvalidDrive, "C:\\Games\\New"},
      {"nul", dos::kPathNotFound, "C:\\Games\\New"},
  };
  // The steps share one file system, so their order counts: "new" is found only because GAMES was
  // entered before it. A failed step leaves the directory as it was.
  for (const auto& step : steps) {
    EXPECT_EQ(fs.ChangeDir(step.change), step.error) << step.change;
    EXPECT_EQ(fs.CurrentDir(), step.current) << step.change;
  }
  // From C:\Games\New two steps up lead to the root, where a.txt lies.
  EXPECT_EQ(ReadAll(fs, "..\\..\\A.TXT"), "a");
  EXPECT_EQ(fs.SelectDrive('q'), dos::kInvalidDrive);
  EXPECT_EQ(fs.SelectDrive('d'), dos::kOk);
  // D: shows the directory that d:disc set while C: was current, in the spelling on disk.
  EXPECT_EQ(fs.CurrentDir(), "D:\\Disc");
  EXPECT_EQ(fs.HostPath("x"), d.temp / "d/Disc/x");
  // A drive letter without a backslash starts at that drive's own directory, even when another
  // drive is current.
  EXPECT_EQ(fs.HostPath("c:x"), d.temp / "c/Games/New/x");
}

}  // namespace

namespace {

// A name with two spellings, one of them renamed away: the other is found
// by every spelling (the table once kept it as one of several and failed).
TEST(DosFsNames, TheOtherSpellingOfANameRenamedAwayIsStillFound) {
  // Both spellings get their turn, as the one left behind may be the first or the second in byte
  // order.
  for (const char* renamed : {"Docs", "DOCS"}) {
    Drives d;
    d.temp.Write("c/Docs/x.txt", "in Docs");
    d.temp.Write("c/DOCS/x.txt", "in DOCS");
    auto& fs = d.Fs();
    // This read also makes the folder known while both spellings exist, so the rename has to
    // correct what was learned here.
    ASSERT_EQ(ReadAll(fs, "docs\\x.txt"), "in DOCS");  // no exact spelling: the first in byte order
    ASSERT_EQ(fs.Rename(renamed, "Papers"), dos::kOk);
    const std::string left = std::string(renamed) == "Docs" ? "in DOCS" : "in Docs";
    EXPECT_EQ(ReadAll(fs, "docs\\x.txt"), left) << renamed;
    EXPECT_EQ(ReadAll(fs, "DOCS\\x.txt"), left) << renamed;
    EXPECT_EQ(ReadAll(fs, "papers\\x.txt"), "in " + std::string(renamed)) << renamed;
  }
}

}  // namespace
