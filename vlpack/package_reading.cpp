#include "vlpack/package_reading.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "installer/run.h"
#include "installer/script_reading.h"
#include "platform/machine.h"
#include "vlpack/dos_names.h"
#include "vlpack/name_limits.h"
#include "vlpack/script_cursor.h"

namespace fs = std::filesystem;

namespace vlpack {
namespace {

struct Reader {
  Run& run;
  ScriptCursor cursor;
  Package& package;

  void Note(int line, bool error, std::string message) { package.findings.push_back({line, error, std::move(message)}); }
  int ReadLine() {
    const int line = cursor.Line();
    ReadScriptLine(run);
    lastLength = cursor.PassLine();
    return line;
  }
  std::size_t lastLength = 0;
};

// A headless machine whose drive C: is the package folder, which is also
// the current directory, as when the installer is started there.
std::unique_ptr<platform::Machine> StartMachine(const std::string& folder, std::string& error) {
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) {
    error = "\"" + folder + "\": " + ec.message();
    return nullptr;
  }
  platform::MachineSetup setup;
  setup.drives.folders[2] = root.string();
  setup.hostCwd = root.string();
  setup.input = platform::MemoryInput("");
  setup.outputFd = -1;
  return platform::Machine::Start(std::move(setup), error);
}

// The script's bytes, for the cursor that counts its lines.
std::string ScriptBytes(platform::DosFs& fs) {
  std::string bytes;
  platform::DosHandle handle;
  if (fs.OpenRead("vlinstal.log", handle) != 0) return bytes;
  std::uint8_t block[65536];
  std::size_t got = 0;
  while (fs.Read(handle, block, sizeof block, got) == 0 && got > 0) bytes.append(reinterpret_cast<char*>(block), got);
  fs.Close(handle);
  return bytes;
}

bool HoldsKey(const ShortText& line) {
  return line.Contains("datafile=") || line.Contains("installtitle=") || line.Contains("totalbytes=");
}

// ParseWholeNumber gives 0 both for a zero and for a text that is no
// number; a zero still reads as a number with a digit put behind it.
bool IsWholeNumber(const ShortText& text) {
  if (ParseWholeNumber(text) != 0) return true;
  if (text.View().find_first_not_of(' ') == std::string_view::npos) return false;
  ShortText longer = text;
  longer.Append('1');
  return ParseWholeNumber(longer) != 0;
}

void ReadKeyLine(Reader& reader, int line) {
  Run& run = reader.run;
  Package& package = reader.package;
  const ShortText& text = run.ScriptLine;
  if (text.Contains("datafile=")) {
    package.dataFileName = run.DataFileName = ValueText(text);
    package.dataFileLine = line;
  }
  if (text.Contains("installtitle=")) package.title = run.InstallTitle = ValueText(text);
  if (text.Contains("totalbytes=")) {
    run.ScriptLine = ValueText(text);
    package.totalBytes = run.TotalBytes = ParseWholeNumber(run.ScriptLine);
    package.totalBytesLine = line;
    if (!IsWholeNumber(run.ScriptLine))
      reader.Note(line, true, "totalbytes= " + Quoted(run.ScriptLine.View()) + " is not a whole number; it reads as 0");
  }
}

// The install-info section, tested line by line as the installer does.
bool ReadInstallInfo(Reader& reader) {
  Run& run = reader.run;
  if (SkipToMarker(run, "[install info]") != MarkerSearch::kFound) {
    reader.Note(0, true, "no line holds \"[install info]\" (the installer shows \"Log-file corrupt !\")");
    return false;
  }
  const int begins = reader.cursor.PassToMarker("[install info]");
  for (;;) {
    if (run.PendingIo.Pending() || run.InstallScript.LinesEnded()) {
      reader.Note(begins, true,
                  "the install-info section that begins here never ends: no line holds \"[install info end]\" "
                  "without a \"#\" (the installer shows \"Log-file corrupt !\")");
      return false;
    }
    const int line = reader.ReadLine();
    const ShortText& text = run.ScriptLine;
    if (text.Contains("#")) {
      if (HoldsKey(text)) reader.Note(line, false, "the line holds a \"#\", so it is a comment and its key is ignored");
      if (text.Contains("[install info end]"))
        reader.Note(line, false, "the line holds a \"#\", so it does not end the install-info section");
      continue;
    }
    const bool key = HoldsKey(text);
    ReadKeyLine(reader, line);
    if (run.ScriptLine.Contains("[install info end]")) return true;
    if (!key && !text.View().empty())
      reader.Note(line, false, "the line holds no key (datafile=, installtitle=, totalbytes=) and is ignored");
  }
}

void MeasurePack(Reader& reader) {
  Run& run = reader.run;
  Package& package = reader.package;
  if (package.dataFileName.Empty()) return;  // the installer would read the keyboard
  run.PackFile.Assign(package.dataFileName);
  run.PackFile.OpenRead();
  if (run.PendingIo.Read() != 0) {
    reader.Note(package.dataFileLine, true, "the pack " + Quoted(package.dataFileName.View()) +
                                                " cannot be opened (the installer shows \"Pak-file not found !\")");
    return;
  }
  const platform::DosHandle& handle = run.PackFile.Handle();
  if (handle.device == platform::Device::kCon) {
    // The keyboard, as with no datafile= line at all.
  } else if (handle.IsDevice()) {
    package.packLength = 0;
  } else if (const auto host = run.Machine.Fs().HostPath(package.dataFileName.Cut(kFileNameCut).View())) {
    std::error_code ec;
    const auto size = fs::file_size(*host, ec);
    if (!ec) package.packLength = size;
  }
  run.PackFile.Close();
  run.PendingIo.Read();
}

void ReadFileEntry(Reader& reader, ScriptEntry& entry) {
  Run& run = reader.run;
  entry.size = ReadScriptNumber(run);
  const bool refused = run.PendingIo.Read() != 0;
  entry.sizeLine = reader.cursor.PassNumber(refused);
  if (refused) {
    entry.size = 0;
    reader.Note(entry.sizeLine, true, "the size of " + Quoted(entry.name.View()) +
                                          " is not a whole number (the installer stops with \"Can't write to disk !\")");
  }
}

void ReadEntries(Reader& reader) {
  Run& run = reader.run;
  if (SkipToMarker(run, "[installscript]") != MarkerSearch::kFound) {
    reader.Note(0, true, "no line holds \"[installscript]\" after the install info (the installer shows \"Log-file corrupt !\")");
    return;
  }
  const int begins = reader.cursor.PassToMarker("[installscript]");
  reader.package.entriesRead = true;
  std::int64_t offset = 0;
  for (;;) {
    if (run.InstallScript.LinesEnded()) {
      reader.Note(begins, true, "the entries that begin here never end: no line is \"[installscript end]\" "
                                "(the installer stops with \"Can't write to disk !\")");
      return;
    }
    const int line = reader.ReadLine();
    if (run.ScriptLine == "[installscript end]") return;
    ScriptEntry entry;
    entry.folder = run.ScriptLine == "create dir";
    entry.line = entry.folder ? reader.ReadLine() : line;
    entry.name = run.ScriptLine;
    entry.rawLength = reader.lastLength;
    entry.offset = offset;
    if (!entry.folder) ReadFileEntry(reader, entry);
    if (entry.size > 0) offset += entry.size;
    reader.package.entries.push_back(entry);
  }
}

void ReadUserScript(Reader& reader) {
  Run& run = reader.run;
  if (SkipToMarker(run, "[userscript begin]") != MarkerSearch::kFound) {
    reader.Note(0, false, "no line holds \"[userscript begin]\": no user command runs");
    return;
  }
  const int begins = reader.cursor.PassToMarker("[userscript begin]");
  for (;;) {
    if (run.InstallScript.LinesEnded()) {
      reader.Note(begins, false,
                  "no line holds \"[userscript end]\": the user script that begins here ends with the file");
      return;
    }
    const int line = reader.ReadLine();
    const ShortText& text = run.ScriptLine;
    if (text.Contains("[userscript end]")) return;
    if (text.Contains("move:") || text.Contains("addini:")) reader.package.commands.push_back({line, text});
  }
}

}  // namespace

Package ReadPackage(const std::string& folder) {
  Package package;
  std::string error;
  const auto machine = StartMachine(folder, error);
  if (!machine) {
    package.findings.push_back({0, true, "the package folder cannot be used: " + error});
    return package;
  }
  auto run = std::make_unique<Run>(*machine);
  run->InstallScript.Assign("vlinstal.log");
  run->InstallScript.OpenRead();
  if (run->PendingIo.Read() != 0) {
    package.findings.push_back({0, true, "there is no vlinstal.log (the installer shows \"Log-file not found !\")"});
    return package;
  }
  package.scriptFound = true;
  std::string bytes = ScriptBytes(machine->Fs());
  if (const int line = FirstLoneLineFeed(bytes))
    package.findings.push_back({line, false, "an LF without a CR before it: the installer ends lines at a CR alone "
                                             "and reads the LF as part of the line (write CR LF line ends)"});
  Reader reader{*run, ScriptCursor(std::move(bytes)), package};
  if (!ReadInstallInfo(reader)) return package;
  MeasurePack(reader);
  ReadEntries(reader);
  if (reader.package.entriesRead) ReadUserScript(reader);
  return package;
}

}  // namespace vlpack
