#include <string_view>

#include "vlpack/dos_names.h"
#include "vlpack/package_checks.h"
#include "installer/user_command.h"

namespace vlpack {
namespace {

// Characters that mean nothing at the end of a name or a value, so that the
// installer can drop them unharmed.
bool IsClosing(std::uint8_t c) { return std::string_view(";,|").find(static_cast<char>(c)) != std::string_view::npos; }

void CheckMove(const UserLine& command, std::vector<Finding>& findings) {
  const MoveArguments move = CutMove(command.text, Destination::For("C:\\APP"));
  if (!move.hasComma)
    findings.push_back({command.line, true, "a move with no comma between its source and its target: "
                                            "the source is empty and the move always fails"});
  if (InInstallDirForm(move.target))
    findings.push_back({command.line, false, "\"%installdir\" means nothing in a move's target; it is taken as written"});
}

void CheckAddIni(const UserLine& command, std::vector<Finding>& findings) {
  const AddIniArguments add = CutAddIni(command.text, Destination::For("C:\\APP"));
  if (!add.hasComma)
    findings.push_back({command.line, true, "an addini with no comma between its file and its line: "
                                            "the line goes to the screen, not into a file"});
}

}  // namespace

void CheckCommands(const Package& package, std::vector<Finding>& findings) {
  for (const UserLine& command : package.commands) {
    const ShortText& text = command.text;
    const bool move = text.Contains("move:");
    const std::string_view word = move ? "move:" : "addini:";
    if (!text.StartsWith(word))
      findings.push_back({command.line, false, "\"" + std::string(word) + "\" does not begin the line, yet its "
                                               "arguments are cut as if it did"});
    if (!IsClosing(text.Last()))
      findings.push_back({command.line, false, "the installer drops the last character of a command, here " +
                                                   Quoted(text.View().substr(text.Length() - 1)) +
                                                   "; end the line with \";\""});
    if (move) CheckMove(command, findings);
    else CheckAddIni(command, findings);
  }
}

}  // namespace vlpack
