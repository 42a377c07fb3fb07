#pragma once
// The user commands as the installer understands them, apart from carrying
// them out: the arguments cut by position from the line (its last character
// closes it and is never an argument), and the names with "%installdir" put
// in for the destination. The package tool lists and checks commands with
// the same rules.

#include <cstdint>
#include <string_view>

#include "common/short_text.h"

// The commands of the user-script section. A line holding both words is a
// move: "move:" is looked for first. Every place that acts on a command
// switches over this, so a third command is a change the compiler points at.
enum class UserCommand : std::uint8_t { kNone, kMove, kAddIni };
inline constexpr std::string_view kMoveWord = "move:";
inline constexpr std::string_view kAddIniWord = "addini:";
UserCommand CommandOf(const common::ShortText& line);
// The word that names a command in a line; empty for kNone.
std::string_view WordOf(UserCommand command);

// The separator that goes between a folder and a name in it: nothing after
// a drive root (3 characters ending in \ or /: C:\, C:/), else "\". The one
// rule for the destination and for a move's target alike.
common::ShortText SeparatorAfter(const common::ShortText& folder);

// A name under the destination: the destination, its separator, the name.
inline common::ShortText PathBelow(const common::ShortText& installDir, const common::ShortText& separator,
                                   const common::ShortText& name) {
  return installDir + separator + name;
}

// Where the files went: the destination as typed and its separator.
struct Destination {
  common::ShortText installDir;
  common::ShortText separator;
  static Destination For(const common::ShortText& installDir);
  common::ShortText Below(const common::ShortText& name) const { return PathBelow(installDir, separator, name); }
};

// "%installdir" at the start stands for the destination; the name proper
// follows the first "+" (the whole text when there is none).
bool InInstallDirForm(const common::ShortText& text);
common::ShortText ExpandInstallDir(const Destination& destination, const common::ShortText& text);

struct MoveArguments {
  common::ShortText source;  // as cut from the line; empty when it holds no comma
  common::ShortText target;
  bool hasComma = false;
  common::ShortText oldName;  // the file renamed
  common::ShortText newName;
};
// A line that holds "move:", cut as if the word began the line.
MoveArguments CutMove(const common::ShortText& line, const Destination& destination);

struct AddIniArguments {
  common::ShortText fileText;  // as cut from the line; empty when it holds no comma
  common::ShortText entry;
  bool hasComma = false;
  common::ShortText fileName;  // empty: the line goes to the screen
  common::ShortText line;      // the line appended
};
// A line that holds "addini:", cut as if the word began the line.
AddIniArguments CutAddIni(const common::ShortText& line, const Destination& destination);
