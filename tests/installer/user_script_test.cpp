// The user commands with their argument cutting by position, and the
// user-script section's bounds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/stages.h"
#include "tests/installer/installer_fixture.h"

using installer_test::EndOf;
using test_support::ScriptLines;

namespace {

// Drive C: with a small tree, the run standing in C:\WORK with the given
// destination, as the transfer leaves it; more drives where a test maps them.
class UserScriptRun {
 public:
  explicit UserScriptRun(const char* installDir = "C:\\APP", const char* separator = "\\",
                         const std::string& moreDrives = "") {
    for (const char* dir : {"APP/doc", "WORK", "dest", "des", "de", "dmove/addini", "docs", "doc", "cfg"}) drive.MakeDirs(dir);
    drive.Write("APP/readme.txt", "readme");
    drive.Write("APP/doc/a.txt", "doc a");
    drive.Write("WORK/a.txt", "work a");
    drive.Write("readme.txt", "root readme");
    drive.Write("cfg/a.ini", "[x]\r\n");
    drive.Write("APP/app.ini", "");
    drive.Write("app.ini", "");
    machine = installer_test::StartMachine("C=" + drive.Path() + moreDrives, drive / "WORK");
    run = std::make_unique<Run>(*machine);
    run->InstallDir = installDir;
    run->DirSeparator = separator;
  }
  test_support::TempDir drive;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<Run> run;
};

TEST(MoveCommand, ArgumentsCutByPosition) {
  const struct {
    const char* installDir;
    const char* line;
    const char* from;  // host paths on C:; from empty when nothing may move
    const char* to;
  } cases[] = {
      {"C:\\APP", "move:a.txt,c:\\dest;", "WORK/a.txt", "dest/a.txt"},
      {"C:\\APP", "move:%installdir+readme.txt,c:\\docs;", "APP/readme.txt", "docs/readme.txt"},
      {"C:\\APP", "move:%installdir+doc\\a.txt,c:\\;", "APP/doc/a.txt", "doc/a.txt"},
      {"C:\\APP", "move:%installdir+doc\\a.txt,c:/;", "APP/doc/a.txt", "doc/a.txt"},
      {"C:\\APP", "move:a.txt,c:\\dest", "WORK/a.txt", "des/a.txt"},
      {"C:\\APP", "move:a.txt,;", "WORK/a.txt", "a.txt"},
      // Three characters that are no drive root still get the separator.
      {"C:\\APP", "move:a.txt,\\de;", "WORK/a.txt", "de/a.txt"},
      // Text between "%installdir" and the "+" is dropped.
      {"C:\\APP", "move:%installdir\\x+readme.txt,c:\\docs;", "APP/readme.txt", "docs/readme.txt"},
      {"C:\\", "move:%installdir+readme.txt,c:\\docs;", "readme.txt", "docs/readme.txt"},
      // Cut from the fifth character wherever the word stands: here the
      // closing character is the colon of "move:" itself.
      {"C:\\APP", "    ;a.txt,c:\\dmove:", "WORK/a.txt", "dmove/a.txt"},
      {"C:\\APP", "move:a.txt;", "", ""},
      {"C:\\APP", "  move:a.txt,c:\\dest;", "", ""},  // shifted: the source comes out as "e:a.txt"
      {"C:\\APP", "move:missing.txt,c:\\dest;", "", ""},
      {"C:\\APP", "move:a.txt,c:\\WORK;", "", ""},  // the new name is the old one: never replaced
      {"C:\\APP", "move:%installdir+readme.txt,%installdir+doc;", "", ""},  // "%installdir" means nothing in a target
  };
  for (const auto& c : cases) {
    UserScriptRun setup(c.installDir, std::string_view(c.installDir).size() == 3 ? "" : "\\");
    const std::string before = setup.drive.Listing();
    MoveCommand(*setup.run, c.line);
    EXPECT_FALSE(setup.run->PendingIo.Pending()) << c.line;
    if (*c.from == '\0') {
      EXPECT_EQ(setup.drive.Listing(), before) << c.line;
      continue;
    }
    EXPECT_FALSE(setup.drive.Exists(c.from)) << c.line;
    EXPECT_TRUE(setup.drive.Exists(c.to)) << c.line;
  }
}

// A rename stays on its drive, also where the drives' folders lie on one host
// file system, as these temporary folders do.
TEST(MoveCommand, NeverToAnotherDrive) {
  test_support::TempDir other;
  other.MakeDirs("d");
  other.Write("e/x.txt", "on e");
  const std::string drives = ";D=" + (other / "d") + ";E=" + (other / "e");
  const struct {
    const char* installDir;
    const char* line;
  } cases[] = {
      {"C:\\APP", "move:a.txt,d:\\;"},
      {"C:\\APP", "move:%installdir+readme.txt,d:\\;"},
      {"E:\\", "move:%installdir+x.txt,c:\\dest;"},
      {"C:\\APP", "move:a.txt,q:\\;"},  // no such drive
  };
  for (const auto& [installDir, line] : cases) {
    UserScriptRun setup(installDir, std::string_view(installDir).size() == 3 ? "" : "\\", drives);
    const std::string before = setup.drive.Listing() + other.Listing();
    MoveCommand(*setup.run, line);
    EXPECT_FALSE(setup.run->PendingIo.Pending()) << line;
    EXPECT_EQ(setup.drive.Listing() + other.Listing(), before) << line;
  }
}

TEST(MoveCommand, NeverReplacesAnExistingFile) {
  UserScriptRun setup;
  setup.drive.Write("docs/README.TXT", "older");
  MoveCommand(*setup.run, "move:%installdir+readme.txt,c:\\docs;");
  EXPECT_EQ(setup.drive.Read("docs/README.TXT"), "older");
  EXPECT_EQ(setup.drive.Read("APP/readme.txt"), "readme");
  EXPECT_FALSE(setup.drive.Exists("docs/readme.txt"));
}

TEST(AddIniCommand, LineFormedAndAppended) {
  const struct {
    const char* installDir;
    const char* separator;
    const char* line;
    const char* file;
    const char* appended;  // nullptr: the file stays as it was
  } cases[] = {
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,path=%installdir;", "cfg/a.ini", "path=C:\\APP"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,path=%installdir+bin;", "cfg/a.ini", "path=C:\\APP\\bin"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,device=x.drv;", "cfg/a.ini", "device=x.drv"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,%installdir+bin;", "cfg/a.ini", "C:\\APP\\bin"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,=%installdir;", "cfg/a.ini", "=C:\\APP"},
      {"C:\\APP", "\\", "addini:%installdir+app.ini,mode=1;", "APP/app.ini", "mode=1"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,a=b=c;", "cfg/a.ini", "a=b=c"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,[section];", "cfg/a.ini", "[section]"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,;", "cfg/a.ini", ""},
      // Without the closing character the entry loses its last one.
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,path=x", "cfg/a.ini", "path="},
      // The form is "%installdir" at the very start, case-sensitive; text
      // before the "+" is dropped.
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,path=%installdir\\x+bin;", "cfg/a.ini", "path=C:\\APP\\bin"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,path=%INSTALLDIR;", "cfg/a.ini", "path=%INSTALLDIR"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,path=x%installdir;", "cfg/a.ini", "path=x%installdir"},
      // A key in the form expands the whole line.
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,%installdir+k=v;", "cfg/a.ini", "C:\\APP\\k=v"},
      // Without a "+" the whole text is the tail: a file named %installdir.
      {"C:\\APP", "\\", "addini:%installdir,mode=1;", "APP/%installdir", "mode=1"},
      // Cut from the 8th character: "i:c:\cfg\a.ini" is no file.
      {"C:\\APP", "\\", "# addini:c:\\cfg\\a.ini,x;", "cfg/a.ini", nullptr},
      // ... while here the 8th character begins the file, and the colon of
      // "addini:" is the closing character.
      {"C:\\APP", "\\", "#addin!c:\\cfg\\a.ini,k=v addini:", "cfg/a.ini", "k=v addini"},
      {"C:\\", "", "addini:c:\\cfg\\a.ini,path=%installdir+bin;", "cfg/a.ini", "path=C:\\bin"},
      {"C:\\", "", "addini:c:\\cfg\\a.ini,path=%installdir;", "cfg/a.ini", "path=C:\\"},
      {"C:\\", "", "addini:c:\\cfg\\a.ini,%installdir+bin;", "cfg/a.ini", "C:\\bin"},
      {"C:\\", "", "addini:%installdir+app.ini,mode=1;", "app.ini", "mode=1"},
  };
  for (const auto& c : cases) {
    UserScriptRun setup(c.installDir, c.separator);
    setup.drive.Write("APP/%installdir", "[y]\r\n");
    const std::string before = setup.drive.Read(c.file);
    AddIniCommand(*setup.run, c.line);
    EXPECT_FALSE(setup.run->PendingIo.Pending()) << c.line;
    const std::string expected = c.appended != nullptr ? before + c.appended + "\r\n" : before;
    EXPECT_EQ(setup.drive.Read(c.file), expected) << c.line;
  }
}

// An end mark among the last 128 bytes goes before the line is written, from
// the first such byte on; one further back is data and stays.
TEST(AddIniCommand, EndMarkCut) {
  const std::string x127(127, 'x');
  const struct {
    const char* name;
    std::string before;
    std::string kept;
  } cases[] = {
      {"no mark", "[x]\r\n", "[x]\r\n"},
      {"empty file", "", ""},
      {"mark at the end", "a=1\r\n\x1a", "a=1\r\n"},
      {"mark with text after it", "a=1\r\n\x1aold tail", "a=1\r\n"},
      {"first of two marks", "ab\x1a" "cd\x1a" "ef", "ab"},
      {"128th byte from the end", "\x1a" + x127, ""},
      {"129th byte from the end", "\x1a" "x" + x127, "\x1a" "x" + x127},
      {"one back, one within", "\x1a" + x127 + "\x1a" + x127, "\x1a" + x127},
  };
  for (const auto& c : cases) {
    UserScriptRun setup;
    setup.drive.Write("cfg/m.ini", c.before);
    AddIniCommand(*setup.run, "addini:c:\\cfg\\m.ini,b=2;");
    EXPECT_EQ(setup.drive.Read("cfg/m.ini"), c.kept + "b=2\r\n") << c.name;
  }
}

// A file that is missing or no file is never created, and nothing stays
// pending.
TEST(AddIniCommand, FailuresLeaveNothing) {
  UserScriptRun setup;
  const std::string before = setup.drive.Listing();
  for (const char* line : {"addini:c:\\cfg\\none.ini,b=2;", "addini:%installdir,mode=1;", "addini:c:\\cfg,b=2;"}) {
    AddIniCommand(*setup.run, line);
    EXPECT_FALSE(setup.run->PendingIo.Pending()) << line;
  }
  EXPECT_EQ(setup.drive.Listing(), before);
}

TEST(AddIniCommand, NoFileTextWritesToTheScreen) {
  UserScriptRun setup;
  SetCursor(setup.run->Screen, 1, 3);
  AddIniCommand(*setup.run, "addini:path=x;");
  EXPECT_EQ(installer_test::RowText(setup.machine->Video(), 3, 1, 6), "path=x");
  EXPECT_FALSE(setup.run->PendingIo.Pending());
}

// RunUserScript on a script that stands where the transfer left it.
std::optional<int> RunSection(UserScriptRun& setup, const std::string& bytes) {
  setup.drive.Write("WORK/s.log", bytes);
  setup.run->InstallScript.Assign("s.log");
  setup.run->InstallScript.OpenRead();
  return EndOf([&] { RunUserScript(*setup.run); });
}

TEST(RunUserScript, SectionBoundsAndOrder) {
  const struct {
    const char* name;
    std::string script;
    const char* iniAfter;  // cfg/a.ini
    const char* aTxt;      // where WORK/a.txt is afterwards
  } cases[] = {
      {"commands in order", ScriptLines({"x", "[userscript begin]", "addini:c:\\cfg\\a.ini,one;", "addini:c:\\cfg\\missing.ini,x;",
                                         "addini:c:\\cfg\\a.ini,two;", "move:a.txt,c:\\dest;", "[userscript end]",
                                         "addini:c:\\cfg\\a.ini,after;"}),
       "[x]\r\none\r\ntwo\r\n", "dest/a.txt"},
      {"end marker wins over a command", ScriptLines({"[userscript begin]", "move:a.txt,c:\\dest; [userscript end]",
                                                      "move:a.txt,c:\\dest;"}),
       "[x]\r\n", "WORK/a.txt"},
      // The colon of "addini:" closes the line and the move goes into dmove\addini.
      {"move wins over addini", ScriptLines({"[userscript begin]", "move:a.txt,c:\\dmove\\addini:", "[userscript end]"}),
       "[x]\r\n", "dmove/addini/a.txt"},
      // "#" means nothing here: a line without a command word is passed
      // over, one with it is a command.
      {"# lines", ScriptLines({"[userscript begin]", "# a.txt,c:\\dest; moves nothing", "#   ;a.txt,c:\\dmove:",
                               "#addin!c:\\cfg\\a.ini,k=v addini:", "[userscript end]"}),
       "[x]\r\nk=v addini\r\n", "dmove/a.txt"},
      {"no begin marker", ScriptLines({"addini:c:\\cfg\\a.ini,one;"}), "[x]\r\n", "WORK/a.txt"},
      {"no end marker", ScriptLines({"[userscript begin]", "addini:c:\\cfg\\a.ini,one;"}), "[x]\r\none\r\n", "WORK/a.txt"},
      {"byte 26 inside", ScriptLines({"[userscript begin]", "addini:c:\\cfg\\a.ini,one;", "\x1a", "addini:c:\\cfg\\a.ini,two;"}),
       "[x]\r\none\r\n", "WORK/a.txt"},
  };
  for (const auto& c : cases) {
    UserScriptRun setup;
    EXPECT_EQ(RunSection(setup, c.script), std::nullopt) << c.name;
    EXPECT_EQ(setup.drive.Read("cfg/a.ini"), c.iniAfter) << c.name;
    EXPECT_EQ(setup.drive.Read(c.aTxt), "work a") << c.name;
  }
}

TEST(RunUserScript, PendingReadFailureIsCorrupt) {
  UserScriptRun setup;
  setup.run->PendingIo.Record(platform::dos::kDiskReadError);
  EXPECT_EQ(RunSection(setup, ScriptLines({"[userscript begin]", "[userscript end]"})), 4);
  EXPECT_EQ(installer_test::Message(setup.machine->Video()), "Log-file corrupt !");
}

}  // namespace
