#pragma once
// The user commands as the installer understands them: the arguments cut by
// position from the line (its last character left out), and the names with
// "%installdir" put in for the destination.

#include "common/short_text.h"

namespace vlpack {

struct Destination {
  ShortText installDir;
  ShortText separator;  // "\" or empty for a drive root such as C:\ .
  static Destination For(const ShortText& installDir);
};

// "%installdir" at the start stands for the destination; the name proper
// follows the first "+".
bool InInstallDirForm(const ShortText& text);
ShortText ExpandInstallDir(const ShortText& text, const Destination& destination);

struct MoveCommand {
  ShortText source;   // as cut from the line
  ShortText target;
  bool hasComma = false;
  ShortText oldName;  // the file renamed
  ShortText newName;
};
// A line that holds "move:".
MoveCommand CutMove(const ShortText& line, const Destination& destination);

struct AddIniCommand {
  ShortText fileText;
  ShortText entry;
  bool hasComma = false;
  ShortText fileName;  // empty: the line goes to the screen
  ShortText written;   // the line appended
};
// A line that holds "addini:" (and no "move:").
AddIniCommand CutAddIni(const ShortText& line, const Destination& destination);

}  // namespace vlpack
