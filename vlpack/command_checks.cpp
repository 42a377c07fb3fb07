#include <set>
#include <string_view>

#include "installer/user_command.h"
#include "vlpack/name_reasons.h"
#include "vlpack/package_checks.h"
#include "vlpack/shown_text.h"

namespace vlpack {
namespace {

// Characters that mean nothing at the end of a name or a value, so that the
// installer can drop them unharmed.
bool IsClosing(std::uint8_t c) { return std::string_view(";,|").find(static_cast<char>(c)) != std::string_view::npos; }

// The installer drops a command's last character, so one that is not a
// closing character cuts the last argument short: a move meant for C:\DOCS
// goes into C:\DOC. What to write instead: the line closed with ";", a
// blank at its end (which the installer drops unharmed, and an editor may
// strip) giving way to it.
void CheckClosing(const UserLine& command, std::vector<Finding>& findings) {
  const common::ShortText& text = command.text;
  if (IsClosing(text.Last())) return;
  const std::string_view view = text.View();
  const bool blank = text.Last() == ' ' || text.Last() == '\t';
  const std::string closed = std::string(blank ? view.substr(0, view.size() - 1) : view) + ";";
  findings.emplace_back(command.line, true, "the installer drops the last character of a command, here " +
                                                Quoted(view.substr(view.size() - 1)) + "; write " + Quoted(closed) +
                                                " instead");
}

void CheckMove(const UserLine& command, const Destination& to, const std::set<std::string>& made,
               std::vector<Finding>& findings) {
  const MoveArguments move = CutMove(command.text, to);
  if (!move.hasComma)
    findings.emplace_back(command.line, true, "a move with no comma between its source and its target: "
                                              "the source is empty and the move always fails");
  if (InInstallDirForm(move.target))
    findings.emplace_back(command.line, false,
                          "\"%installdir\" means nothing in a move's target; it is taken as written");
  const auto source = PlaceKey(move.oldName);
  if (!made.empty() && move.hasComma && InInstallDirForm(move.source) && (!source || !made.contains(*source)))
    findings.emplace_back(command.line, false,
                          "the move's source " + Quoted(move.oldName.View()) +
                              " names no file or folder of the package: the installer passes the move over");
}

void CheckAddIni(const UserLine& command, const Destination& to, std::vector<Finding>& findings) {
  const AddIniArguments add = CutAddIni(command.text, to);
  if (!add.hasComma)
    findings.emplace_back(command.line, true, "an addini with no comma between its file and its line: "
                                              "the line goes to the screen, not into a file");
}

}  // namespace

void CheckCommands(const Package& package, std::vector<Finding>& findings) {
  const Destination to = Destination::For(package.installDir);
  const std::set<std::string> made = PlacesMade(package);
  for (const UserLine& command : package.commands) {
    const common::ShortText& text = command.text;
    const std::string_view word = WordOf(command.command);
    if (word.empty()) continue;
    if (!text.StartsWith(word))
      findings.emplace_back(command.line, false, "\"" + std::string(word) + "\" does not begin the line, yet its "
                                                 "arguments are cut as if it did");
    CheckClosing(command, findings);
    switch (command.command) {
      case UserCommand::kMove:
        CheckMove(command, to, made, findings);
        break;
      case UserCommand::kAddIni:
        CheckAddIni(command, to, findings);
        break;
      case UserCommand::kNone:
        break;
    }
  }
}

}  // namespace vlpack
