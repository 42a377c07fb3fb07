#pragma once
// The user commands as the installer understands them, apart from carrying
// them out: the arguments cut by position from the line (its last character
// closes it and is never an argument), and the names with "%installdir" put
// in for the destination. The package tool lists and checks commands with
// the same rules.

#include <cstdint>

#include "common/short_text.h"

// The commands of the user-script section. A line holding both words is a
// move: "move:" is looked for first. Every place that acts on a command
// switches over this, so a third command is a change the compiler points at.
enum class UserCommand : std::uint8_t { kNone, kMove, kAddIni };
UserCommand CommandOf(const ShortText& line);

// Where the files went: the destination as typed and the separator that
// follows it ("\", or nothing after a drive root such as C:\).
struct Destination {
  ShortText installDir;
  ShortText separator;
  static Destination For(const ShortText& installDir);
};

// "%installdir" at the start stands for the destination; the name proper
// follows the first "+" (the whole text when there is none).
bool InInstallDirForm(const ShortText& text);
ShortText ExpandInstallDir(const Destination& destination, const ShortText& text);

// Both names end in a separator only as a drive root does (C:\, C:/).
bool IsDriveRootForm(const ShortText& text);

struct MoveArguments {
  ShortText source;  // as cut from the line; empty when it holds no comma
  ShortText target;
  bool hasComma = false;
  ShortText oldName;  // the file renamed
  ShortText newName;
};
// A line that holds "move:", cut as if the word began the line.
MoveArguments CutMove(const ShortText& line, const Destination& destination);

struct AddIniArguments {
  ShortText fileText;  // as cut from the line; empty when it holds no comma
  ShortText entry;
  bool hasComma = false;
  ShortText fileName;  // empty: the line goes to the screen
  ShortText line;      // the line appended
};
// A line that holds "addini:", cut as if the word began the line.
AddIniArguments CutAddIni(const ShortText& line, const Destination& destination);
