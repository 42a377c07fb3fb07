// vlpack list: every entry and user command as the installer will carry it
// out for a given destination.

#include <iomanip>

#include "installer/user_command.h"
#include "vlpack/command_line.h"
#include "vlpack/commands.h"
#include "vlpack/package_command_line.h"
#include "vlpack/name_reasons.h"
#include "vlpack/package_reading.h"
#include "vlpack/shown_text.h"

namespace vlpack {
namespace {

// The name handed to DOS, with a note when DOS cuts it.
std::string Target(const HandedName& path) {
  // The two names differ only after a DOS cut: a file name of 85 characters is shown as its first
  // 79, then whole as what it was cut from.
  if (path.taken == path.joined) return Quoted(path.joined.View());
  return Quoted(path.taken.View()) + " (cut from " + Quoted(path.joined.View()) + ")";
}

// Sizes of zero or less take nothing from the pack, so such a file is shown as "0 bytes" and
// without an offset.
void ListEntry(const ScriptEntry& entry, const Package& package, std::ostream& out) {
  out << std::setw(5) << entry.line << "  ";
  if (entry.folder) {
    out << "dir     " << Target(entry.path) << "\n";
    return;
  }
  out << "file    " << Target(entry.path) << ", " << std::max(entry.size, 0) << (entry.size == 1 ? " byte" : " bytes");
  if (entry.size > 0) out << " at " << entry.offset;
  // The larger of the two positions is where the missing bytes begin. With a pack of 100 bytes, 30
  // bytes at offset 90 run out from 100, while 30 bytes at offset 120 are missing from 120, their
  // very start. Without a known pack length nothing can be said.
  if (package.packLength && entry.size > 0 &&
      entry.offset + entry.size > static_cast<std::int64_t>(*package.packLength))
    out << " (past the pack's end: byte 26 from " << std::max<std::int64_t>(*package.packLength, entry.offset) << ")";
  out << "\n";
}

// Cuts the arguments out of the line's text again, against the same destination as the entries,
// and puts each file name through the DOS cut; a line that holds no command prints nothing.
void ListUserLine(const UserLine& command, const Destination& to, std::ostream& out) {
  switch (command.command) {
    case UserCommand::kMove: {
      const MoveArguments move = CutMove(command.text, to);
      out << std::setw(5) << command.line << "  move    " << Target(HandedName::OfFile(move.oldName)) << " to "
          << Target(HandedName::OfFile(move.newName)) << "\n";
      return;
    }
    case UserCommand::kAddIni: {
      const AddIniArguments add = CutAddIni(command.text, to);
      out << std::setw(5) << command.line << "  addini  "
          << (add.fileName.Empty() ? std::string("the screen") : Target(HandedName::OfFile(add.fileName)))
          << " gets " << Quoted(add.line.View()) << "\n";
      return;
    }
    case UserCommand::kNone:
      return;
  }
}

void List(const Package& package, const Destination& to, std::ostream& out) {
  out << "title   " << Quoted(package.title.View()) << "\n";
  out << "pack    " << (package.dataFileName.Empty() ? std::string("the keyboard") : Quoted(package.dataFileName.View()));
  // The length is unset when the pack is the keyboard or could not be measured, and then no figure
  // is printed.
  if (package.packLength) out << ", " << *package.packLength << " bytes";
  out << "\ntotal   " << package.totalBytes << " bytes\n";
  out << "into    " << Quoted(to.installDir.View()) << "\n";
  for (const ScriptEntry& entry : package.entries) ListEntry(entry, package, out);
  for (const UserLine& command : package.commands) ListUserLine(command, to, out);
}

}  // namespace

int ListCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  PackageCommandLine line;
  if (const auto code = ReadPackageCommandLine("list", args, out, err, line)) return *code;
  const Package package = ReadPackage(line.package, line.installDir);
  if (!package.startError.empty()) {
    err << "vlpack list: the package cannot be read: " << package.startError << "\n";
    return kFailed;
  }
  // Set once the run has finished a marker search, so false means that no script line was ever
  // searched.
  if (!package.scriptFound) {
    err << "vlpack list: there is no vlinstal.log in \"" << line.package << "\"\n";
    return kFailed;
  }
  // Uses the destination the run ended up with, not the text from the command line. The listing
  // comes before the tests below, so a package that stopped early still shows what was read of it.
  List(package, Destination::For(package.installDir), out);
  if (!package.entriesRead) {
    if (package.end.message.Empty())
      err << "vlpack list: the script ends before its entries; see vlpack check\n";
    else
      err << "vlpack list: the installer stops before the entries with " << Quoted(package.end.message.View())
          << "; see vlpack check\n";
    return kFailed;
  }
  // What comes after the step the run stopped at is never carried out.
  if (!package.end.message.Empty() && package.end.phase != RunEnd::Phase::kDone)
    err << "vlpack list: the installer stops there with " << Quoted(package.end.message.View()) << "; see vlpack check\n";
  // A run that stopped among or after its entries still counts as listed: the note goes to err,
  // but the exit code is success.
  return kSuccess;
}

}  // namespace vlpack
