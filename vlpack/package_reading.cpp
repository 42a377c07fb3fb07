#include "vlpack/package_reading.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "installer/run.h"
#include "installer/run_observer.h"
#include "installer/script_markers.h"
#include "installer/stop_messages.h"
#include "platform/dos_limits.h"
#include "platform/dos_path.h"
#include "platform/drive_letters.h"
#include "platform/input_source.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace vlpack {
namespace {

using Phase = RunEnd::Phase;

// The title goes into the blank inside of its box: drawn over anything else
// of the title screen (the frame, its shadow, the background), it ran over.
bool RanOver(const platform::VideoMemory& before, const platform::VideoMemory& after) {
  for (std::size_t i = 0; i < before.cells.size(); ++i)
    if (before.cells[i].character != ' ' && before.cells[i].character != after.cells[i].character) return true;
  return false;
}

// The folder part of a DOS name: up to its last separator, the separator
// kept when it closes a drive root (C:\).
common::ShortText FolderOf(const common::ShortText& name) {
  const std::string_view folder = platform::FolderPart(name.View());
  const bool root = folder.size() == 2 && platform::HasDrivePart(folder);
  return common::ShortText(name.View().substr(0, root ? folder.size() + 1 : folder.size()));
}

// Keeps what each step of the run did, with the line it stood on.
class Watcher final : public RunObserver {
 public:
  explicit Watcher(Package& package) : package_(package) {}

  void LineRead(const Run& run, int line) override {
    last_ = {line, run.ScriptLine, run.InstallScript.LastLineLength()};
    if (run.InstallScript.LastLineHeldLineFeed() && package_.loneLineFeed == 0) package_.loneLineFeed = line;
    if (Now() == Phase::kEntries) {
      inEntry_ = true;
      numberRead_ = false;
      // A failure pending since an earlier entry: the read gave nothing.
      pendingAtRead_ = run.PendingIo.Pending();
    }
    if (Now() == Phase::kUserScript && EndsUserScript(run.ScriptLine)) package_.userEnded = true;
  }

  void NumberRead(const Run& /*run*/, std::int32_t number, int line, bool refused) override {
    number_ = number;
    numberLine_ = line;
    numberRefused_ = refused;
    numberRead_ = true;
  }

  void MarkerSearched(const Run& run, const common::ShortText& marker, MarkerSearch result) override {
    package_.scriptFound = true;
    const int line = result == MarkerSearch::kFound ? last_.line : 0;
    if (marker == kInstallInfoBegins) {
      titleScreen_ = run.Pc.Video();  // drawn, and no title on it yet
      package_.end.phase = Phase::kInstallInfo;
      package_.infoSearch = result;
      package_.infoBegins = line;
    } else if (marker == kEntriesBegin) {
      package_.end.phase = Phase::kEntries;
      package_.entriesSearch = result;
      package_.entriesBegin = line;
      package_.entriesRead = result == MarkerSearch::kFound;
    } else {
      package_.end.phase = Phase::kUserScript;
      package_.userSearch = result;
      package_.userBegins = line;
    }
  }

  void InstallInfoLine(const Run& run, const InstallInfoKeys& keys) override {
    package_.infoLines.push_back({last_.line, last_.text, keys});
    if (keys.comment) return;
    if (keys.dataFile) {
      package_.dataFileName = run.DataFileName;
      package_.dataFileLine = last_.line;
    }
    if (keys.installTitle) {
      package_.title = run.InstallTitle;
      package_.titleOverFrame = package_.titleOverFrame || RanOver(titleScreen_, run.Pc.Video());
    }
    if (keys.totalBytes) {
      package_.totalBytes = run.TotalBytes;
      package_.totalBytesLine = last_.line;
    }
    if (keys.endsSection) package_.end.phase = Phase::kDestination;
  }

  void PackOpened(const Run& run) override {
    package_.end.phase = Phase::kPack;
    package_.installDir = run.InstallDir;
    const platform::DosHandle& handle = run.PackFile.Handle();
    if (handle.device == platform::Device::kCon) return;  // the keyboard, as with no datafile= line
    if (handle.IsDevice()) {
      package_.packLength = 0;
      return;
    }
    std::uint64_t length = 0;
    if (run.Pc.Fs().Length(handle, length) == platform::dos::kOk) package_.packLength = length;
  }

  void DirectoryEntry(const Run& run, const common::ShortText& name, const HandedName& path, bool made) override {
    ScriptEntry entry;
    entry.line = last_.line;
    entry.folder = true;
    entry.name = name;
    entry.rawLength = last_.length;
    entry.path = path;
    entry.offset = offset_;
    entry.done = made;
    if (!made) entry.folderMissing = !run.Pc.Fs().IsDirectory(FolderOf(path.taken).View());
    package_.entries.push_back(entry);
    inEntry_ = false;
  }

  void FileEntry(const Run& /*run*/, const common::ShortText& name, const HandedName& path, std::int32_t size) override {
    package_.entries.push_back(File(name, path, size));
    if (size > 0) offset_ += size;
    inEntry_ = false;
  }

  void UserLine(const Run& run, UserCommand command, bool done) override {
    package_.commands.push_back({last_.line, run.ScriptLine, command, done});
  }

  void Stopped(const Run& run, const common::ShortText& message) override {
    RunEnd& end = package_.end;
    end.message = message;
    package_.installDir = run.InstallDir;
    if (message == kCompleteMessage) end.phase = Phase::kDone;
    if (end.phase != Phase::kEntries || !inEntry_ || !numberRead_) return;
    // The file entry the run stopped at: its size was no number, or its file
    // could not be made. Either way the installer had named its file.
    ScriptEntry entry = File(last_.text, HandedName::OfFile(run.TargetFile.Name()), numberRefused_ ? 0 : number_);
    entry.done = false;
    end.inEntry = true;
    end.carriedFailure = pendingAtRead_;
    // An entry read while a failure was pending is no entry of the script.
    if (!pendingAtRead_) package_.entries.push_back(entry);
    if (numberRefused_ || pendingAtRead_) return;
    platform::DosFs& dos = run.Pc.Fs();
    end.targetFolderMissing = !dos.IsDirectory(FolderOf(entry.path.taken).View());
    end.targetIsFolder = dos.IsDirectory(entry.path.taken.View());
  }

 private:
  struct LastLine {
    int line = 0;
    common::ShortText text;
    std::size_t length = 0;
  };

  Phase Now() const { return package_.end.phase; }

  ScriptEntry File(const common::ShortText& name, const HandedName& path, std::int32_t size) const {
    ScriptEntry entry;
    entry.line = last_.line;
    entry.name = name;
    entry.rawLength = last_.length;
    entry.path = path;
    entry.size = size;
    entry.sizeLine = numberLine_;
    entry.sizeRefused = numberRefused_;
    entry.offset = offset_;
    return entry;
  }

  Package& package_;
  platform::VideoMemory titleScreen_;
  LastLine last_;
  bool inEntry_ = false;     // an entry's first line is read and the entry not yet done
  bool numberRead_ = false;  // and its size
  bool pendingAtRead_ = false;
  std::int32_t number_ = 0;
  int numberLine_ = 0;
  bool numberRefused_ = false;
  std::int64_t offset_ = 0;
};

// Hears which line each read gave.
class LineCounter final : public RunObserver {
 public:
  void LineRead(const Run& /*run*/, int line) override { line_ = line; }
  int Line() const { return line_; }

 private:
  int line_ = 0;
};

// Whether a line after the start of the entries would end them, read by the
// installer's own search over the script once more: for a run that stopped
// before it got there.
bool EntriesEndLater(platform::Machine& pc, int begins) {
  auto again = std::make_unique<Run>(pc);  // as large as a run: off the stack
  LineCounter counter;
  again->Observer = &counter;
  again->InstallScript.Assign(kScriptFileName);
  again->InstallScript.OpenRead();
  while (SkipToLine(*again, EndsEntries) == MarkerSearch::kFound)
    if (counter.Line() > begins) return true;
  return false;
}

}  // namespace

Package ReadPackageOn(const platform::DriveTable& drives, const std::string& hostCwd, const std::string& keys,
                      std::bitset<platform::kDriveCount> emptyDrives, std::optional<std::string> from) {
  return ReadPackageOn(drives, hostCwd, platform::MemoryInput(keys), emptyDrives, std::move(from));
}

Package ReadPackageOn(const platform::DriveTable& drives, const std::string& hostCwd,
                      std::unique_ptr<platform::InputSource> keys, std::bitset<platform::kDriveCount> emptyDrives,
                      std::optional<std::string> from) {
  Package package;
  platform::MachineSetup setup;
  setup.drives = drives;
  setup.recordChanges = true;
  setup.emptyDrives = emptyDrives;
  setup.hostCwd = hostCwd;
  setup.from = std::move(from);
  setup.input = std::move(keys);
  std::string error;
  const auto machine = platform::Machine::Start(std::move(setup), error);
  if (!machine) {
    package.startError = error;
    return package;
  }
  Watcher watcher(package);
  package.end.exitCode = RunInstaller(*machine, &watcher);
  if (package.end.phase == Phase::kEntries && package.entriesRead)
    package.entriesEndSomewhere = EntriesEndLater(*machine, package.entriesBegin);
  return package;
}

Package ReadPackage(const std::string& place, const std::string& installDir) {
  Package package;
  std::error_code ec;
  const std::string absolute = fs::absolute(place, ec).string();
  std::string reason;
  auto target = ec ? std::nullopt : platform::DriveTable::Resolve(absolute, "/", reason);
  if (!target) {
    package.startError = "\"" + place + "\": " + (ec ? ec.message() : reason);
    return package;
  }
  // C: is the package's folder or image, and the run starts at its root,
  // as --from starts the installer there.
  platform::DriveTable drives;
  const std::string root = target->path;
  drives.Map(platform::kDriveC, std::move(*target));
  // A destination on another drive: an empty drive stands for it.
  std::bitset<platform::kDriveCount> empty;
  const int drive = platform::HasDrivePart(installDir) ? platform::DriveOfLetter(installDir[0]) : platform::kDriveC;
  if (drive != platform::kDriveC && drive >= 0) empty.set(static_cast<std::size_t>(drive));
  return ReadPackageOn(drives, root, installDir + "\r", empty, root);
}

}  // namespace vlpack
