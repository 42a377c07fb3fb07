/*
 * Builds a table of test cases by editing one short script in memory. SoundScript gives the lines,
 * Replaced swaps some of them by number, and Case joins the result with a pack, an exit code and a
 * message into a Broken; BrokenPackages collects them. The pieces hang together by numbers: the
 * lines passed to Replaced, the lines quoted in the messages and the length of the default pack
 * all follow from the sound script, so a change there has to be carried through the cases.
 */
#pragma once
// The broken packages of the check's tests: a sound package, and copies of
// it that differ in one place each, with what check says of them. The
// property test runs the installer on each of them as well.

#include <ostream>
#include <string>
#include <vector>

#include "tests/vlpack/vlpack_tool.h"

namespace vlpack_test {

// A sound package: one folder, one file of 3 bytes, one move. The broken
// packages below differ from it in one place each.
inline std::vector<std::string> SoundScript() {
  return {"[install info]",     // 1
          "datafile=p.pak",     // 2
          "totalbytes=3",       // 3
          "[install info end]", // 4
          "[installscript]",    // 5
          "create dir",         // 6
          "bin",                // 7
          "bin\\a.txt",         // 8
          "3",                  // 9
          "[installscript end]",// 10
          "[userscript begin]", // 11
          "move:%installdir+bin\\a.txt,C:\\X;",  // 12
          "[userscript end]"};  // 13
}

// The sound script with `count` lines from `line` on replaced.
inline std::vector<std::string> Replaced(std::size_t line, std::vector<std::string> with, std::size_t count = 1) {
  std::vector<std::string> script = SoundScript();
  const auto first = script.begin() + static_cast<long>(line) - 1;
  script.erase(first, first + static_cast<long>(count));
  // The position is worked out again because erase invalidates the iterator used above.
  script.insert(script.begin() + static_cast<long>(line) - 1, with.begin(), with.end());
  return script;
}

// One case: the script and pack to write, and what is expected of the check.
struct Broken {
  const char* name;
  std::string script;  // empty: no vlinstal.log at all
  std::string pack;
  // Not to be inferred from the message: a case may quote a warning and still expect 1, because
  // the same script also holds an error.
  int exitCode;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Broken;
// a failing case then shows its name instead of its raw contents.
inline void PrintTo(const Broken& broken, std::ostream* out) { *out << broken.name; }

// Fits the cases made from a list of lines. The pack defaults to the 3 bytes the sound script
// promises, so only cases about the pack's length pass their own: "ab" is 1 byte fewer, "abcde" 2
// bytes more.
inline Broken Case(const char* name, const std::vector<std::string>& lines, int exitCode, const char* message,
            std::string pack = "abc") {
  return {name, Lines(lines), std::move(pack), exitCode, message};
}

inline std::vector<Broken> BrokenPackages() {
  // The first two cases are written out without Case, as one has no script at all and the other
  // needs bare line feeds.
  return {
      {"NoScript", "", "abc", 1, "vlinstal.log: error: there is no vlinstal.log"},
      {"LineFeedsAlone", "[install info]\ndatafile=p.pak\n[install info end]\n", "abc", 1,
       "vlinstal.log:1: warning: an LF without a CR before it"},
      Case("NoInstallInfo", Replaced(1, {"[Install Info]"}), 1, "error: no line holds \"[install info]\""),
      Case("InstallInfoNeverEnds", Replaced(4, {"[install info end] #"}), 1,
           "vlinstal.log:4: warning: the line holds a \"#\", so it does not end"),
      Case("InstallInfoNeverEndsFails", Replaced(4, {"[install info end] #"}), 1,
           "vlinstal.log:1: error: the install-info section that begins here never ends"),
      Case("CommentedKey", Replaced(2, {"datafile=p.pak", "#datafile=old.pak"}), 0,
           "vlinstal.log:3: warning: the line holds a \"#\", so it is a comment and its key is ignored"),
      Case("KeyWithSpace", Replaced(3, {"totalbytes =3", "totalbytes=3"}), 0,
           "vlinstal.log:3: warning: the line holds no key"),
      Case("TextAfterTheSize", Replaced(9, {"3 bytes"}), 0, "0 errors, 0 warnings"),
      Case("SizeNotAWholeNumber", Replaced(9, {"3x"}), 1,
           "vlinstal.log:9: error: the size of \"bin\\a.txt\" is not a whole number"),
      Case("SizeAfterBlankLines", Replaced(9, {"", "  $3"}), 0, "0 errors, 0 warnings"),
      Case("TotalTooSmall", Replaced(3, {"totalbytes=2"}), 1,
           "vlinstal.log:3: error: totalbytes= gives 2, but the sizes add up to 3"),
      Case("TotalNotANumber", Replaced(3, {"totalbytes=3 "}), 1,
           "vlinstal.log:3: error: totalbytes= \"3 \" is not a whole number"),
      Case("NoTotal", Replaced(3, {}), 1, "vlinstal.log: error: there is no totalbytes= line; it must give 3"),
      Case("PackShort", SoundScript(), 1, "vlinstal.log:2: error: the pack \"p.pak\" holds 2 bytes, 1 fewer", "ab"),
      // A longer pack is another package's: an error, so that a new pack
      // beside an old script never passes.
      Case("PackLong", SoundScript(), 1, "vlinstal.log:2: error: the pack \"p.pak\" holds 2 bytes more", "abcde"),
      Case("PackMissing", Replaced(2, {"datafile=q.pak"}), 1,
           "vlinstal.log:2: error: the pack \"q.pak\" cannot be opened"),
      Case("NoDatafile", Replaced(2, {}), 1, "error: there is no datafile= line"),
      Case("FolderNotMade", Replaced(7, {"lib"}), 1,
           "vlinstal.log:8: error: \"bin\\a.txt\" lies in the folder \"bin\", which no earlier entry makes"),
      Case("FolderMadeAfterItsFile", Replaced(6, {"bin\\a.txt", "3", "create dir", "bin"}, 4), 1,
           "vlinstal.log:6: error: \"bin\\a.txt\" lies in the folder \"bin\", which no earlier entry makes"),
      // 86 of byte 178 (a shade) take 258 bytes on the host, more than its 255 for a name.
      Case("FolderNameTooLongOnTheHost", Replaced(7, {std::string(86, '\xB2'), "a.txt"}, 2), 1,
           "vlinstal.log:7: error: the directory entry of line 7 is not made"),
      Case("FolderMadeInAnyCase", Replaced(7, {"BIN"}), 0, "0 errors, 0 warnings"),
      Case("FolderRepeated", Replaced(7, {"bin", "create dir", "Bin"}), 0,
           "vlinstal.log:9: warning: the folder \"Bin\" is made again (first at line 7)"),
      Case("FileWrittenTwice", Replaced(9, {"0", "BIN\\A.TXT", "3"}), 1,
           "vlinstal.log:10: error: \"BIN\\A.TXT\" is already a file (line 8)"),
      Case("TrailingSpace", Replaced(8, {"bin\\a.txt "}), 0, "vlinstal.log:8: warning: the name \"bin\\a.txt \" ends in a space"),
      Case("DirectoryKeywordWithSpace", Replaced(6, {"create dir "}), 1,
           "vlinstal.log:6: error: \"create dir \" has a trailing space, so it names a file entry"),
      Case("EndKeywordWithSpace", Replaced(10, {"[installscript end] "}), 1,
           "vlinstal.log:11: error: the size of \"[installscript end] \" is not a whole number"),
      Case("EmptyName", Replaced(8, {""}), 1, "vlinstal.log:8: error: a file entry with an empty name"),
      Case("ClimbsOut", Replaced(8, {"bin\\..\\..\\a.txt"}), 1, "vlinstal.log:8: error: the name \"bin\\..\\..\\a.txt\" climbs out"),
      Case("RefusedCharacter", Replaced(8, {"bin\\a?.txt"}), 1, "vlinstal.log:8: error: DOS refuses the name"),
      Case("NameMayBeCut", Replaced(8, {"bin\\" + std::string(40, 'n')}), 0,
           "vlinstal.log:8: warning: the name is 44 characters long: DOS cuts it at 79 characters under a destination "
           "longer than 34"),
      Case("NameAlwaysCut", Replaced(8, {"bin\\" + std::string(73, 'n')}), 1,
           "vlinstal.log:8: error: the name is 77 characters long: DOS cuts every file name at 79"),
      Case("NoInstallScriptEnd", Replaced(10, {}), 1, "vlinstal.log:5: error: the entries that begin here never end"),
      Case("NoInstallScript", Replaced(5, {"[install script]"}), 1, "error: no line holds \"[installscript]\""),
      Case("NoUserScript", Replaced(11, {}), 0, "warning: no line holds \"[userscript begin]\""),
      Case("NoUserScriptEnd", Replaced(13, {}), 0, "vlinstal.log:11: warning: no line holds \"[userscript end]\""),
      Case("CommandNotClosed", Replaced(12, {"move:%installdir+bin\\a.txt,C:\\XY"}), 1,
           "vlinstal.log:12: error: the installer drops the last character of a command, here \"Y\"; write "
           "\"move:%installdir+bin\\a.txt,C:\\XY;\" instead"),
      Case("MoveWithoutComma", Replaced(12, {"move:%installdir+bin\\a.txt;"}), 1,
           "vlinstal.log:12: error: a move with no comma"),
      Case("MoveIntoInstallDir", Replaced(12, {"move:a.txt,%installdir+x;"}), 0,
           "vlinstal.log:12: warning: \"%installdir\" means nothing in a move's target"),
      Case("AddIniWithoutComma", Replaced(12, {"addini:path=%installdir;"}), 1,
           "vlinstal.log:12: error: an addini with no comma"),
      Case("CommandInsideALine", Replaced(12, {"; move:a.txt,C:\\X;"}), 0,
           "vlinstal.log:12: warning: \"move:\" does not begin the line"),
  };
}

}  // namespace vlpack_test
