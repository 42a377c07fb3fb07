/*
 * Cuts move: and addini: lines into their arguments by character position and puts the destination
 * in where "%installdir" stands. CutMove and CutAddIni take the raw line, trim it through
 * Arguments and expand names through ExpandInstallDir. Positions in a ShortText count from 1, and
 * Find gives 0 when the character is absent.
 */
#include "vlpack/user_command.h"

namespace vlpack {
namespace {

constexpr std::string_view kInstallDir = "%installdir";

// Everything after the first "+", or the whole text when it holds none.
ShortText Tail(const ShortText& text) {
  const std::size_t plus = text.Find('+');
  return plus == 0 ? text : text.From(static_cast<long>(plus) + 1);
}

// The characters from a position up to the line's last one, without it.
ShortText Arguments(const ShortText& line, long from) {
  return line.Part(from, static_cast<long>(line.Length()) - from);
}

bool EndsInSeparator(const ShortText& text) { return text.Last() == '\\' || text.Last() == '/'; }

}  // namespace

Destination Destination::For(const ShortText& installDir) {
  // "C:\" already ends in a separator, so it gets an empty one and joins to "C:\A.TXT"; "C:\APP"
  // gets a backslash.
  const bool root = installDir.Length() == 3 && EndsInSeparator(installDir);
  return {installDir, root ? ShortText() : ShortText("\\")};
}

bool InInstallDirForm(const ShortText& text) { return text.StartsWith(kInstallDir); }

ShortText ExpandInstallDir(const ShortText& text, const Destination& destination) {
  if (!InInstallDirForm(text)) return text;
  return destination.installDir + destination.separator + Tail(text);
}

MoveCommand CutMove(const ShortText& line, const Destination& destination) {
  MoveCommand move;
  const ShortText command = Arguments(line, 5);
  const std::size_t comma = command.Find(',');
  move.hasComma = comma != 0;
  // The cut starts at the colon, so the source begins at position 2. "move:a.txt,C:\NEW;" gives
  // ":a.txt,C:\NEW" with the comma at 7: the source is the 5 characters "a.txt", the target
  // "C:\NEW" and the new name "C:\NEW\a.txt".
  move.source = move.hasComma ? command.Part(2, static_cast<long>(comma) - 2) : ShortText();
  move.target = move.hasComma ? command.From(static_cast<long>(comma) + 1) : command;
  move.oldName = ExpandInstallDir(move.source, destination);
  const ShortText moved = InInstallDirForm(move.source) ? Tail(move.source) : move.source;
  const bool root = move.target.Length() == 3 && EndsInSeparator(move.target);
  move.newName = move.target + (root ? ShortText() : ShortText("\\")) + moved;
  return move;
}

AddIniCommand CutAddIni(const ShortText& line, const Destination& destination) {
  AddIniCommand add;
  const ShortText arguments = Arguments(line, 8);
  const std::size_t comma = arguments.Find(',');
  add.hasComma = comma != 0;
  add.fileText = add.hasComma ? arguments.Part(1, static_cast<long>(comma) - 1) : ShortText();
  add.entry = add.hasComma ? arguments.From(static_cast<long>(comma) + 1) : arguments;
  add.fileName = ExpandInstallDir(add.fileText, destination);
  add.written = add.entry;
  const std::size_t equals = add.entry.Find('=');
  if (equals != 0) {
    const ShortText key = add.entry.Part(1, static_cast<long>(equals));
    const ShortText value = add.entry.From(static_cast<long>(equals) + 1);
    // Handled apart because Tail returns a text without "+" whole, and the general form would give
    // "C:\APP\%installdir".
    if (value == kInstallDir) {
      add.written = key + destination.installDir;
      return add;
    }
    if (InInstallDirForm(value)) add.written = key + destination.installDir + destination.separator + Tail(value);
  }
  // Covers an entry that itself begins with "%installdir", with or without an equals sign.
  add.written = ExpandInstallDir(add.written, destination);
  return add;
}

}  // namespace vlpack
