// The user commands with their argument cutting by position, and the
// user-script section's bounds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/stages.h"
#include "tests/installer/installer_fixture.h"

using installer_test::EndOf;
using installer_test::Script;

namespace {

// Drive C: with a small tree, the run standing in C:\WORK with the given
// destination, as the transfer leaves it.
class UserScriptRun {
 public:
  explicit UserScriptRun(const char* installDir = "C:\\APP", const char* separator = "\\") {
    for (const char* dir : {"APP/doc", "WORK", "dest", "des", "docs", "doc", "cfg"}) drive.MakeDirs(dir);
    drive.Write("APP/readme.txt", "readme");
    drive.Write("APP/doc/a.txt", "doc a");
    drive.Write("WORK/a.txt", "work a");
    drive.Write("cfg/a.ini", "[x]\r\n");
    drive.Write("APP/app.ini", "");
    machine = installer_test::StartMachine("C=" + drive.Path(), drive / "WORK");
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
    const char* line;
    const char* from;  // host paths on C:; from empty when nothing may move
    const char* to;
  } cases[] = {
      {"move:a.txt,c:\\dest;", "WORK/a.txt", "dest/a.txt"},
      {"move:%installdir+readme.txt,c:\\docs;", "APP/readme.txt", "docs/readme.txt"},
      {"move:%installdir+doc\\a.txt,c:\\;", "APP/doc/a.txt", "doc/a.txt"},
      {"move:%installdir+doc\\a.txt,c:/;", "APP/doc/a.txt", "doc/a.txt"},
      {"move:a.txt,c:\\dest", "WORK/a.txt", "des/a.txt"},
      {"move:a.txt,;", "WORK/a.txt", "a.txt"},
      {"move:a.txt;", "", ""},
      {"  move:a.txt,c:\\dest;", "", ""},  // shifted: the source comes out as "e:a.txt"
      {"move:missing.txt,c:\\dest;", "", ""},
      {"move:a.txt,c:\\WORK;", "", ""},  // the new name is the old one: never replaced
  };
  for (const auto& c : cases) {
    UserScriptRun setup;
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
    const char* appended;
  } cases[] = {
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,path=%installdir;", "cfg/a.ini", "path=C:\\APP"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,path=%installdir+bin;", "cfg/a.ini", "path=C:\\APP\\bin"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,device=x.drv;", "cfg/a.ini", "device=x.drv"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,%installdir+bin;", "cfg/a.ini", "C:\\APP\\bin"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,=%installdir;", "cfg/a.ini", "=C:\\APP"},
      {"C:\\APP", "\\", "addini:%installdir+app.ini,mode=1;", "APP/app.ini", "mode=1"},
      {"C:\\APP", "\\", "addini:c:\\cfg\\a.ini,a=b=c;", "cfg/a.ini", "a=b=c"},
      {"C:\\APP", "\\", "# addini:c:\\cfg\\a.ini,x;", "cfg/a.ini", ""},  // cut from the 8th character: "i:c:\cfg\a.ini"
      {"C:\\", "", "addini:c:\\cfg\\a.ini,path=%installdir+bin;", "cfg/a.ini", "path=C:\\bin"},
      {"C:\\", "", "addini:c:\\cfg\\a.ini,path=%installdir;", "cfg/a.ini", "path=C:\\"},
  };
  for (const auto& c : cases) {
    UserScriptRun setup(c.installDir, c.separator);
    const std::string before = setup.drive.Read(c.file);
    AddIniCommand(*setup.run, c.line);
    EXPECT_FALSE(setup.run->PendingIo.Pending()) << c.line;
    const std::string expected = *c.appended ? before + c.appended + "\r\n" : before;
    EXPECT_EQ(setup.drive.Read(c.file), expected) << c.line;
  }
}

TEST(AddIniCommand, EndMarkCutAndFailuresLeaveNothing) {
  UserScriptRun setup;
  setup.drive.Write("cfg/mark.ini", "a=1\r\n\x1aold tail");
  setup.drive.Write("cfg/long.ini", "\x1a" + std::string(200, 'x'));
  AddIniCommand(*setup.run, "addini:c:\\cfg\\mark.ini,b=2;");
  AddIniCommand(*setup.run, "addini:c:\\cfg\\long.ini,b=2;");
  EXPECT_EQ(setup.drive.Read("cfg/mark.ini"), "a=1\r\nb=2\r\n");
  EXPECT_EQ(setup.drive.Read("cfg/long.ini"), "\x1a" + std::string(200, 'x') + "b=2\r\n");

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
    bool moved;            // WORK/a.txt went to dest
  } cases[] = {
      {"commands in order", Script({"x", "[userscript begin]", "addini:c:\\cfg\\a.ini,one;", "addini:c:\\cfg\\missing.ini,x;",
                                    "addini:c:\\cfg\\a.ini,two;", "move:a.txt,c:\\dest;", "[userscript end]",
                                    "addini:c:\\cfg\\a.ini,after;"}),
       "[x]\r\none\r\ntwo\r\n", true},
      {"end marker wins over a command", Script({"[userscript begin]", "move:a.txt,c:\\dest; [userscript end]",
                                                 "move:a.txt,c:\\dest;"}),
       "[x]\r\n", false},
      {"move wins over addini", Script({"[userscript begin]", "move:a.txt,c:\\dest;addini:c:\\cfg\\a.ini,z;",
                                        "[userscript end]"}),
       "[x]\r\n", false},
      {"no begin marker", Script({"addini:c:\\cfg\\a.ini,one;"}), "[x]\r\n", false},
      {"no end marker", Script({"[userscript begin]", "addini:c:\\cfg\\a.ini,one;"}), "[x]\r\none\r\n", false},
      {"byte 26 inside", Script({"[userscript begin]", "addini:c:\\cfg\\a.ini,one;", "\x1a", "addini:c:\\cfg\\a.ini,two;"}),
       "[x]\r\none\r\n", false},
  };
  for (const auto& c : cases) {
    UserScriptRun setup;
    EXPECT_EQ(RunSection(setup, c.script), std::nullopt) << c.name;
    EXPECT_EQ(setup.drive.Read("cfg/a.ini"), c.iniAfter) << c.name;
    EXPECT_EQ(setup.drive.Exists("dest/a.txt"), c.moved) << c.name;
  }
}

TEST(RunUserScript, PendingReadFailureIsCorrupt) {
  UserScriptRun setup;
  setup.run->PendingIo.Record(platform::dos::kDiskReadError);
  EXPECT_EQ(RunSection(setup, Script({"[userscript begin]", "[userscript end]"})), 0);
  EXPECT_EQ(installer_test::Message(setup.machine->Video()), "Log-file corrupt !");
}

}  // namespace
