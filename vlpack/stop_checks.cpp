// The one error of a package whose run stops with a failure message: the
// step it stopped at, and why, from what the run knew then.

#include <algorithm>

#include "installer/stop_messages.h"
#include "platform/dos_path.h"
#include "vlpack/name_reasons.h"
#include "vlpack/package_checks.h"
#include "vlpack/shown_text.h"

namespace vlpack {
namespace {

using Phase = RunEnd::Phase;

std::string Shows(const common::ShortText& message) { return " (the installer shows " + Quoted(message.View()) + ")"; }

// The first piece of an entry's name that DOS refuses, with the reason.
std::optional<std::string> RefusedPiece(const common::ShortText& name) {
  // Pieces are tried from left to right and the first refusal is returned; nullopt means that DOS
  // refuses none of them.
  platform::DosPathPieces pieces(name.View());
  std::string_view piece;
  while (pieces.NextName(piece))
    if (auto why = RefusedComponent(piece)) return why;
  return std::nullopt;
}

// An entry that failed without stopping the run at once: a folder not made,
// or a file whose bytes a device did not take. The failure stays pending,
// and the next step that reads it stops the run.
std::string Carried(const Package& package) {
  // A folder that was not made is looked for first, from the beginning, so the earliest one is
  // blamed. Only when there is none does the search turn to files, from the end, and take the last
  // one marked done. The returned text is the start of a sentence that the caller completes with
  // what the failure stops.
  const auto folder = std::find_if(package.entries.begin(), package.entries.end(),
                                   [](const ScriptEntry& e) { return e.folder && !e.done; });
  if (folder != package.entries.end())
    return "the directory entry of line " + std::to_string(folder->line) + " is not made, and its failure";
  for (auto entry = package.entries.rbegin(); entry != package.entries.rend(); ++entry)
    if (entry->done && !entry->folder)
      return "the file entry of line " + std::to_string(entry->line) + " (" + Quoted(entry->name.View()) +
             ") is not written whole, and its failure";
  return "a failure of an earlier step";
}

std::string FileFailure(const Package& package, const ScriptEntry& entry) {
  const RunEnd& end = package.end;
  const std::string shown = Quoted(entry.name.View());
  // The tests run from the entry's own text to the state of the disk. An empty name has no pieces
  // to examine, and a refused name is a better reason than a missing folder; the last line serves
  // when no narrower cause is known, and shows the path the installer took instead of the name.
  if (entry.name.Empty()) return "a file entry with an empty name";
  if (const auto why = RefusedPiece(entry.name)) return "DOS refuses the name " + shown + ": it holds " + *why;
  if (end.targetFolderMissing)
    return shown + " lies in the folder " + Quoted(platform::FolderPart(entry.name.View())) + ", which no earlier entry makes";
  if (end.targetIsFolder) return shown + " is a folder already: no file can be made in its place";
  return "the installer cannot make the file " + Quoted(entry.path.taken.View());
}

Finding EntriesStop(const Package& package) {
  const RunEnd& end = package.end;
  const std::string stops = Shows(end.message);
  if (!package.entriesRead) {
    if (package.entriesSearch == MarkerSearch::kReadFailed)
      return {0, true, "vlinstal.log cannot be read up to \"[installscript]\"" + stops};
    return {0, true, "no line holds \"[installscript]\" after the install info" + stops};
  }
  // The run stopped between entries, looking for the next one, so the section lacks its end and
  // the line where it begins is reported.
  if (!end.inEntry)
    return {package.entriesBegin, true,
            "the entries that begin here never end: no line is \"[installscript end]\"" + stops};
  // Also keeps the call to back() below valid, since an empty list returns here.
  if (end.carriedFailure || package.entries.empty())
    return {package.entries.empty() ? 0 : package.entries.back().line, true,
            Carried(package) + " stops the installer at the next entry" + stops};
  // With no carried failure, the last entry in the list is the one the run stopped in.
  const ScriptEntry& entry = package.entries.back();
  if (entry.sizeRefused)
    return {entry.sizeLine, true, "the size of " + Quoted(entry.name.View()) + " is not a whole number" + stops};
  return {entry.line, true, FileFailure(package, entry) + stops};
}

Finding UserScriptStop(const Package& package) {
  const std::string stops = Shows(package.end.message);
  // A failed search for the section, with entries behind it, is put down to an earlier failure
  // that is still pending, not to the log itself. In other cases the reading failed inside the
  // section, so the line where it begins is given.
  if (package.userSearch == MarkerSearch::kReadFailed && !package.entries.empty())
    return {package.entries.back().line, true,
            Carried(package) + " is still pending when the installer looks for the user script" + stops};
  return {package.userBegins, true, "vlinstal.log cannot be read in its user script" + stops};
}

Finding StopOf(const Package& package) {
  const RunEnd& end = package.end;
  const std::string stops = Shows(end.message);
  switch (end.phase) {
    case Phase::kScriptOpen:
      return {0, true, "there is no vlinstal.log that the installer can open" + stops};
    case Phase::kInstallInfo:
      // A found opening marker in this phase means that the closing one was missed; the two cases
      // after it concern the opening marker itself.
      if (package.infoSearch == MarkerSearch::kFound)
        return {package.infoBegins, true,
                "the install-info section that begins here never ends: no line holds \"[install info end]\" "
                "without a \"#\"" + stops};
      if (package.infoSearch == MarkerSearch::kReadFailed)
        return {0, true, "vlinstal.log cannot be read up to \"[install info]\"" + stops};
      return {0, true, "no line holds \"[install info]\"" + stops};
    case Phase::kDestination:
      // The phase covers both opening the pack and making the destination folder, so the message
      // the run ended with tells them apart.
      if (end.message == kPakNotFoundMessage)
        return {package.dataFileLine, true,
                "the pack " + Quoted(package.dataFileName.View()) + " cannot be opened" + stops};
      return {0, true, "the destination " + Quoted(package.installDir.View()) + " cannot be made" + stops};
    case Phase::kEntries:
      return EntriesStop(package);
    case Phase::kUserScript:
      return UserScriptStop(package);
    // These two share the general text after the switch. CheckStop returns before it gets here
    // when the phase is kDone.
    case Phase::kPack:
    case Phase::kDone:
      break;
  }
  return {0, true, "the installer stops" + stops};
}

}  // namespace

// Adds nothing for a run that ended without a message or reached kDone, and otherwise one or two
// findings. The second is added only when the run stopped inside an entry, while EntriesStop gives
// the same reason only when it did not, so a missing end is not reported twice.
void CheckStop(const Package& package, std::vector<Finding>& findings) {
  if (package.end.message.Empty() || package.end.phase == Phase::kDone) return;
  Finding stop = StopOf(package);
  // Set on this finding alone; the one that may follow describes a fault the run had not reached.
  stop.stops = true;
  findings.push_back(std::move(stop));
  // The run stopped inside the entries; had it not, it could not have ended them.
  if (package.end.inEntry && !package.entriesEndSomewhere)
    findings.emplace_back(package.entriesBegin, true,
                          "the entries that begin here never end: no line is \"[installscript end]\"");
}

}  // namespace vlpack
