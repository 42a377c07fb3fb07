#include <cstdint>

#include "installer/run.h"
#include "installer/script_reading.h"
#include "installer/stages.h"

namespace {

constexpr std::string_view kInstallDirForm = "%installdir";

bool InInstallDirForm(const ShortText& text) { return text.StartsWith(kInstallDirForm); }

// Everything after the first "+"; the whole text when there is none.
ShortText Tail(const ShortText& text) {
  const std::size_t plus = text.Find('+');
  return plus == 0 ? text : text.From(static_cast<long>(plus) + 1);
}

// The line's characters from a position up to, not including, its last one:
// the last character of a command line closes it and is never an argument.
ShortText ArgumentText(const ShortText& line, long from) {
  return line.Part(from, static_cast<long>(line.Length()) - from);
}

struct CommaSplit {
  ShortText before;  // empty when there is no comma
  ShortText after;   // the whole text when there is no comma
};

CommaSplit SplitAtComma(const ShortText& text, long firstOfBefore) {
  const std::size_t comma = text.Find(',');
  if (comma == 0) return {{}, text};
  const auto at = static_cast<long>(comma);
  return {text.Part(firstOfBefore, at - firstOfBefore), text.From(at + 1)};
}

// The line an addini entry appends: "%installdir" expands in the value after
// the first "=", or at the start of the whole entry.
ShortText IniLine(const Run& run, const ShortText& entry) {
  const std::size_t equals = entry.Find('=');
  ShortText line = entry;
  if (equals != 0) {
    const ShortText key = entry.Part(1, static_cast<long>(equals));
    const ShortText value = entry.From(static_cast<long>(equals) + 1);
    if (value == kInstallDirForm) return key + run.InstallDir;
    if (InInstallDirForm(value)) line = key + run.InstallDir + run.DirSeparator + Tail(value);
  }
  return InInstallDirForm(line) ? ExpandInstallDir(run, line) : line;
}

// The drives the moves and appends changed must be on the disk before the
// run reports completion.
void FlushUserChanges(Run& run) {
  if (run.Machine.Fs().SyncChangedDrives() == platform::dos::kOk) return;
  run.InstallScript.Close();
  StopInstall(run, "Can't write to disk !");
}

}  // namespace

ShortText ExpandInstallDir(const Run& run, const ShortText& text) {
  if (!InInstallDirForm(text)) return text;
  return run.InstallDir + run.DirSeparator + Tail(text);
}

// The arguments are cut by position, as if "move:" began the line.
void MoveCommand(Run& run, const ShortText& line) {
  const CommaSplit split = SplitAtComma(ArgumentText(line, 5), 2);
  ShortText source = split.before;
  const ShortText& target = split.after;
  const ShortText oldName = ExpandInstallDir(run, source);
  if (InInstallDirForm(source)) source = Tail(source);
  const bool root = target.Length() == 3 && (target.Last() == '\\' || target.Last() == '/');
  const ShortText newName = target + (root ? ShortText() : ShortText("\\")) + source;
  run.AuxFile.Assign(oldName);
  run.AuxFile.Rename(newName);
  run.PendingIo.Read();  // a failed move is passed over
}

// Appends to an existing file only. Whatever fails, nothing stays pending,
// so the commands after it still run.
void AddIniCommand(Run& run, const ShortText& line) {
  const CommaSplit split = SplitAtComma(ArgumentText(line, 8), 1);
  const ShortText text = IniLine(run, split.after);
  run.AuxFile.Assign(ExpandInstallDir(run, split.before));
  run.AuxFile.OpenAppend();
  run.AuxFile.WriteLine(text);
  run.AuxFile.Close();
  run.PendingIo.Read();
}

void RunUserScript(Run& run) {
  switch (SkipToMarker(run, "[userscript begin]")) {
    case MarkerSearch::kFound:
      break;
    case MarkerSearch::kScriptEnded:
      FlushUserChanges(run);
      return;
    case MarkerSearch::kReadFailed:
      StopInstall(run, "Log-file corrupt !");
  }
  for (;;) {
    if (run.PendingIo.Pending()) StopInstall(run, "Log-file corrupt !");
    if (run.InstallScript.LinesEnded()) break;
    ReadScriptLine(run);
    if (run.PendingIo.Pending()) StopInstall(run, "Log-file corrupt !");
    const ShortText& line = run.ScriptLine;
    if (line.Contains("[userscript end]")) break;
    if (line.Contains("move:"))
      MoveCommand(run, line);
    else if (line.Contains("addini:"))
      AddIniCommand(run, line);
  }
  FlushUserChanges(run);
}
