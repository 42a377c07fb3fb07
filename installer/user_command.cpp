#include "installer/user_command.h"

#include <string_view>

#include "platform/dos_path.h"

namespace {

constexpr std::string_view kInstallDirForm = "%installdir";

// The arguments are cut at fixed places, as if the word began the line. A
// move's cut starts at the word's colon: the source skips it, and a target
// with no comma before it keeps it. An addini's cut starts just after the
// word. Positions count from 1.
constexpr auto kMoveCutFrom = static_cast<long>(kMoveWord.size());
constexpr long kMoveSourceFrom = 2;
constexpr auto kAddIniCutFrom = static_cast<long>(kAddIniWord.size()) + 1;
constexpr long kAddIniFileFrom = 1;

bool IsDriveRootForm(const common::ShortText& text) {
  return text.Length() == 3 && platform::IsDosSeparator(static_cast<char>(text.Last()));
}

// Everything after the first "+"; the whole text when there is none.
common::ShortText Tail(const common::ShortText& text) {
  const std::size_t plus = text.Find('+');
  return plus == 0 ? text : text.From(static_cast<long>(plus) + 1);
}

// The line's characters from a position up to, not including, its last one.
common::ShortText ArgumentText(const common::ShortText& line, long from) {
  return line.Part(from, static_cast<long>(line.Length()) - from);
}

struct CommaSplit {
  bool hasComma = false;
  common::ShortText before;  // empty when there is no comma
  common::ShortText after;   // the whole text when there is no comma
};

CommaSplit SplitAtComma(const common::ShortText& text, long firstOfBefore) {
  const std::size_t comma = text.Find(',');
  if (comma == 0) return {false, {}, text};
  const auto at = static_cast<long>(comma);
  return {true, text.Part(firstOfBefore, at - firstOfBefore), text.From(at + 1)};
}

// An addini entry's line: "%installdir" expands in the value after the first
// "=", or at the start of the whole entry.
common::ShortText IniLine(const Destination& destination, const common::ShortText& entry) {
  const std::size_t equals = entry.Find('=');
  common::ShortText line = entry;
  if (equals != 0) {
    const common::ShortText key = entry.Part(1, static_cast<long>(equals));
    const common::ShortText value = entry.From(static_cast<long>(equals) + 1);
    if (value == kInstallDirForm) return key + destination.installDir;
    if (InInstallDirForm(value)) line = key + destination.Below(Tail(value));
  }
  return ExpandInstallDir(destination, line);
}

}  // namespace

common::ShortText SeparatorAfter(const common::ShortText& folder) { return IsDriveRootForm(folder) ? common::ShortText() : common::ShortText("\\"); }

Destination Destination::For(const common::ShortText& installDir) { return {installDir, SeparatorAfter(installDir)}; }

bool InInstallDirForm(const common::ShortText& text) { return text.StartsWith(kInstallDirForm); }

common::ShortText ExpandInstallDir(const Destination& destination, const common::ShortText& text) {
  if (!InInstallDirForm(text)) return text;
  return destination.Below(Tail(text));
}

MoveArguments CutMove(const common::ShortText& line, const Destination& destination) {
  const CommaSplit split = SplitAtComma(ArgumentText(line, kMoveCutFrom), kMoveSourceFrom);
  MoveArguments move{split.before, split.after, split.hasComma, {}, {}};
  move.oldName = ExpandInstallDir(destination, move.source);
  const common::ShortText moved = InInstallDirForm(move.source) ? Tail(move.source) : move.source;
  move.newName = move.target + SeparatorAfter(move.target) + moved;
  return move;
}

AddIniArguments CutAddIni(const common::ShortText& line, const Destination& destination) {
  const CommaSplit split = SplitAtComma(ArgumentText(line, kAddIniCutFrom), kAddIniFileFrom);
  AddIniArguments add{split.before, split.after, split.hasComma, {}, {}};
  add.fileName = ExpandInstallDir(destination, add.fileText);
  add.line = IniLine(destination, add.entry);
  return add;
}

UserCommand CommandOf(const common::ShortText& line) {
  if (line.Contains(kMoveWord)) return UserCommand::kMove;
  if (line.Contains(kAddIniWord)) return UserCommand::kAddIni;
  return UserCommand::kNone;
}

std::string_view WordOf(UserCommand command) {
  switch (command) {
    case UserCommand::kMove:
      return kMoveWord;
    case UserCommand::kAddIni:
      return kAddIniWord;
    case UserCommand::kNone:
      break;
  }
  return {};
}
