/*
 * Checks how the install script is read, from single lines and numbers up to the whole
 * install-info section. Each scripted case writes its bytes to a file in a fresh temporary folder,
 * opens it through a Run and calls the readers in sequence, so a later read shows how far the
 * earlier one went. Failures show in two ways: a code left pending in the Run, or, from the
 * section reader, an exit code with a message on the screen. The text helpers are tested on plain
 * strings, without a machine.
 */
#include "installer/script_reading.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "installer/stages.h"
#include "tests/installer/installer_fixture.h"

using installer_test::EndOf;
using test_support::ScriptLines;

namespace {

// A run on drive C: whose script "s.log" holds the given bytes, opened.
class ScriptRun {
 public:
  // The folder serves as drive C: and as the starting directory, so the bare name "s.log" finds
  // the file. It has to be written before OpenRead.
  explicit ScriptRun(const std::string& bytes) {
    drive_.Write("s.log", bytes);
    machine_ = installer_test::StartMachine("C=" + drive_.Path(), drive_.Path());
    run_ = std::make_unique<Run>(*machine_);
    run_->InstallScript.Assign("s.log");
    run_->InstallScript.OpenRead();
  }
  Run& run() { return *run_; }
  // Reads a fixed number of lines and does not stop at the end of the script. Reads past the end
  // give empty strings, so asking for one line too many proves that nothing is left.
  std::vector<std::string> Lines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
      ReadScriptLine(*run_);
      lines.push_back(run_->ScriptLine.Str());
    }
    return lines;
  }

 private:
  // Members are destroyed in reverse order: the run goes before the machine it was built on, and
  // the folder behind drive C: goes last.
  test_support::TempDir drive_;
  std::unique_ptr<platform::Machine> machine_;
  std::unique_ptr<Run> run_;
};

using Lines = std::vector<std::string>;

// A line ends at CR, and one LF straight after it is swallowed; any other LF is text. Of 300
// bytes, 255 are kept and the rest dropped, so the next read starts at "next". Byte 26 ends the
// script for good: "tw" is the last text, and "three" is never seen.
TEST(ReadScriptLine, LineEndsAndLimits) {
  const std::string long300(300, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    Lines expected;
  } cases[] = {
      {"cr lf", "one\r\ntwo\r\n", {"one", "two", ""}},
      {"cr only", "one\rtwo\r", {"one", "two", ""}},
      {"lf only is one line", "one\ntwo\nthree", {"one\ntwo\nthree", ""}},
      {"lf after cr only once", "one\r\n\ntwo\r", {"one", "\ntwo", ""}},
      {"spaces kept", "  a b  \r\n", {"  a b  ", ""}},
      {"300 bytes keep 255", long300 + "\r\nnext\r\n", {std::string(255, 'x'), "next", ""}},
      {"byte 26 ends the script", "one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw", "", ""}},
      {"no line end at the end", "last", {"last", ""}},
  };
  for (const auto& c : cases) {
    ScriptRun script(c.bytes);
    EXPECT_EQ(script.Lines(static_cast<int>(c.expected.size())), c.expected) << c.name;
    // Reaching the end of the script is not a failure, so nothing may be pending.
    EXPECT_FALSE(script.run().PendingIo.Pending()) << c.name;
  }
}

// Blank lines and leading blanks are passed over, then one token is converted and the rest of its
// line discarded: after "1024 bytes" the next read gives "next". A script that ends first yields 0
// with no failure, whereas a token that is no number yields 0 with 106 pending.
TEST(ReadScriptNumber, TokenThenRestOfLine) {
  struct Case {
    const char* name;
    std::string bytes;
    std::int32_t number;
    std::uint16_t pending;
    std::string nextLine;
  } cases[] = {
      {"plain", "1024\r\nnext\r\n", 1024, 0, "next"},
      {"after blank lines and spaces", "\r\n\r\n   \t1024\r\nnext\r\n", 1024, 0, "next"},
      {"text after the token", "1024 bytes\r\nnext\r\n", 1024, 0, "next"},
      {"hex", "$400\r\nnext\r\n", 1024, 0, "next"},
      {"negative", "-5\r\nnext\r\n", -5, 0, "next"},
      {"script ends", "\r\n  ", 0, 0, ""},
      {"not a number", "[userscript begin]\r\nnext\r\n", 0, 106, ""},
  };
  for (const auto& c : cases) {
    ScriptRun script(c.bytes);
    EXPECT_EQ(ReadScriptNumber(script.run()), c.number) << c.name;
    const std::uint16_t pending = script.run().PendingIo.Read();
    EXPECT_EQ(pending, c.pending) << c.name;
    // With a failure pending, reads do not advance, so the following line is compared only after a
    // clean number.
    if (pending == 0) {
      EXPECT_EQ(script.Lines(1), Lines{c.nextLine}) << c.name;
    }
  }
}

TEST(SkipToMarker, FindsConsumesAndAlwaysEnds) {
  {
    // The marker may stand anywhere in a line, and the whole line is consumed with it.
    ScriptRun script("a\r\n== [install info] ==\r\nafter\r\n");
    EXPECT_EQ(SkipToMarker(script.run(), "[install info]"), MarkerSearch::kFound);
    EXPECT_EQ(script.Lines(1), Lines{"after"});
  }
  {
    // The comparison is case-sensitive.
    ScriptRun script("a\r\n[Install Info]\r\nb");
    EXPECT_EQ(SkipToMarker(script.run(), "[install info]"), MarkerSearch::kScriptEnded);
  }
  {
    ScriptRun script("a\r\n\x1a[install info]\r\n");
    EXPECT_EQ(SkipToMarker(script.run(), "[install info]"), MarkerSearch::kScriptEnded);
  }
  {
    // Reads neither fail again nor advance while a failure is pending.
    ScriptRun script("a\r\n[install info]\r\n");
    script.run().PendingIo.Record(platform::dos::kDiskReadError);
    EXPECT_EQ(SkipToMarker(script.run(), "[install info]"), MarkerSearch::kReadFailed);
    // The search leaves the failure recorded for its caller.
    EXPECT_EQ(script.run().PendingIo.code, platform::dos::kDiskReadError);
  }
}

// The value starts after the first "=" of the text, whichever key it belongs to. Whole numbers
// allow leading blanks but nothing after the digits, so "1024 bytes" is 0 here though
// ReadScriptNumber takes 1024 from it. Decimal 2147483648 is out of range and gives 0, while
// $FFFFFFFF fills all 32 bits and gives -1.
TEST(ScriptTexts, ValueTextAndWholeNumbers) {
  EXPECT_EQ(ValueText("datafile=a=b"), "a=b");
  EXPECT_EQ(ValueText("datafile= x"), " x");
  EXPECT_EQ(ValueText("a=b datafile=c"), "b datafile=c");
  EXPECT_EQ(ValueText("datafile="), "");
  const struct {
    const char* text;
    std::int32_t value;
  } numbers[] = {{"123", 123},   {" 123", 123}, {"123 ", 0},        {"$FF", 255},
                 {"-$10", -16},  {"2147483648", 0}, {"-2147483648", INT_MIN}, {"$FFFFFFFF", -1},
                 {"", 0},        {"+", 0},      {"$", 0},           {"1024 bytes", 0}};
  for (const auto& n : numbers) EXPECT_EQ(ParseWholeNumber(n.text), n.value) << '"' << n.text << '"';
}

// The install-info section, read by the main sequence.
struct InfoCase {
  const char* name;
  Lines section;  // the lines after "[install info]"
  std::string dataFile;
  std::string title;
  std::int32_t totalBytes;
};

// Keys are found anywhere in a line, and one line can set several values and end the section too.
// A "#" anywhere voids the whole line, even an end marker. In "totalbytes=1000 [install info end]"
// the value is no whole number, so the total is 0, and the section ends before "datafile=late".
TEST(ReadInstallInfo, KeyTestsInOrder) {
  const InfoCase cases[] = {
      {"keys", {"datafile=setup.pak", "installtitle=T", "totalbytes=15360", "[install info end]"}, "setup.pak", "T",
       15360},
      {"key inside a word", {"mydatafile=abc", "[install info end]"}, "abc", "", 0},
      {"space before =", {"datafile =x", "[install info end]"}, "", "", 0},
      {"first = of the line", {"a=b datafile=c", "[install info end]"}, "b datafile=c", "", 0},
      {"comments", {"#datafile=x", "datafile=x #old", "[install info end] #", "[install info end]"}, "", "", 0},
      {"last one counts", {"totalbytes=1", "totalbytes=$400", "[install info end]"}, "", "", 1024},
      {"end marker in a totalbytes value", {"totalbytes=1000 [install info end]", "datafile=late"}, "", "", 0},
      {"one line, several keys", {"datafile=installtitle=x [install info end]"}, "installtitle=x [install info end]",
       "installtitle=x [install info end]", 0},
  };
  for (const auto& c : cases) {
    Lines lines = {"preamble", "[install info]"};
    lines.insert(lines.end(), c.section.begin(), c.section.end());
    ScriptRun script(ScriptLines(lines));
    EXPECT_EQ(EndOf([&] { ReadInstallInfo(script.run()); }), std::nullopt) << c.name;
    EXPECT_EQ(script.run().DataFileName, c.dataFile) << c.name;
    EXPECT_EQ(script.run().InstallTitle, c.title) << c.name;
    EXPECT_EQ(script.run().TotalBytes, c.totalBytes) << c.name;
  }
}

// The start column is 40 minus half the length, with halves rounded to even: 5 gives 40 - 2 = 38,
// 7 gives 40 - 4 = 36. Length 79 would give 0, so column 1 is the lower limit.
TEST(ReadInstallInfo, TitleColumns) {
  const struct {
    std::size_t length;
    int column;
  } cases[] = {{5, 38}, {7, 36}, {10, 35}, {58, 11}, {78, 1}, {79, 1}, {100, 1}};
  for (const auto& c : cases) {
    // The "<" marks the title's first cell, so its position can be told from the filler.
    const std::string title = std::string("<") + std::string(c.length - 1, 'a');
    ScriptRun script(ScriptLines({"[install info]", "installtitle=" + title, "[install info end]"}));
    ReadInstallInfo(script.run());
    const auto& video = script.run().Pc.Video();
    EXPECT_EQ(video.At(c.column - 1, 5).character, '<') << c.length;
    // A title in column 1 has no cell to its left.
    if (c.column > 1) {
      EXPECT_EQ(video.At(c.column - 2, 5).character, ' ') << c.length;
    }
  }
  // A second title is drawn over the first without clearing it: "XY" starts at column 39 and
  // replaces only E and F.
  ScriptRun twice(ScriptLines({"[install info]", "installtitle=ABCDEFGHIJ", "installtitle=XY", "[install info end]"}));
  ReadInstallInfo(twice.run());
  EXPECT_EQ(installer_test::RowText(twice.run().Pc.Video(), 6, 34, 45), " ABCDXYGHIJ ");
}

// Exit code 4 covers a missing start marker and a missing end marker alike, including markers
// hidden by byte 26 or by a "#".
TEST(ReadInstallInfo, ScriptThatNeverEndsTheSectionIsCorrupt) {
  const std::string cases[] = {
      "",
      ScriptLines({"no marker"}),
      ScriptLines({"x", "\x1a[install info]", "[install info end]"}),
      ScriptLines({"[install info]", "datafile=a"}),
      ScriptLines({"[install info]", "# [install info end]"}),
      ScriptLines({"[install info]", "datafile=a\x1a", "[install info end]"}),
  };
  for (const auto& bytes : cases) {
    ScriptRun script(bytes);
    EXPECT_EQ(EndOf([&] { ReadInstallInfo(script.run()); }), 4) << bytes;
    EXPECT_EQ(installer_test::Message(script.run().Pc.Video()), "Log-file corrupt !") << bytes;
  }
}

}  // namespace
