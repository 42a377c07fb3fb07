#pragma once
// The recording drive against the host folders it stands for. The same
// steps (drive_steps.h) applied to the DOS file system over recordings of
// folder A and to the one over the host folders of folder B, laid out as A
// is, give the same DOS code, the same refusal and the same bytes read for
// every step; afterwards the recording's view of each drive equals B's tree
// (names as listed, kinds, sizes, contents), A has not changed, and neither
// has what lies outside B's drives.
//
// Each side: <side>/c (drive C:, the current directory), <side>/d (D:),
// <side>/outside. C: holds a name in two spellings, two folders that differ
// only in case, a file with a byte 26 near its end, one of 100,000 bytes
// (the kernel's copy and the pieces of a recording), a file with two names
// on the drive and one with a name outside it, and a name in code page
// 437's letters.
//
// A copy of a file into itself is left out: its bytes depend on the block
// size of the copy. Only one file is open for appending at a time: a second
// append of it would wait for its own lock.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/drive_steps.h"
#include "fuzz/run_root.h"
#include "fuzz/tree_snapshot.h"
#include "platform/cp437.h"
#include "platform/dos_fs.h"
#include "platform/host_folder_drive.h"
#include "platform/recording_drive.h"

namespace vlfuzz {

inline void LayOutSide(const std::string& side) {
  namespace fs = std::filesystem;
  for (const char* dir : {"c/SUB/Deep", "c/Docs", "c/DOCS", "c/\xC3\x9C\x62\x65r", "d/DIR", "outside"})
    fs::create_directories(side + "/" + dir);
  WriteFile(side + "/c/README.TXT", "upper\r\n");
  WriteFile(side + "/c/Readme.txt", "mixed\r\n");
  WriteFile(side + "/c/SETUP.INI", "[setup]\r\nmode=1\r\n\x1A\x1A");
  WriteFile(side + "/c/SUB/A.TXT", "a");
  WriteFile(side + "/c/Docs/X.TXT", "in Docs");
  WriteFile(side + "/c/DOCS/X.TXT", "in DOCS");
  WriteFile(side + "/c/\xC3\x9C\x62\x65r/X.TXT", "\x81");
  WriteFile(side + "/c/EMPTY.TXT", "");
  std::string big(100000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  WriteFile(side + "/c/BIG.BIN", big);
  WriteFile(side + "/c/LINKED.TXT", "two names");
  WriteFile(side + "/outside/kept.txt", "kept");
  WriteFile(side + "/d/D.TXT", "on d");
  std::error_code ignored;
  fs::create_hard_link(side + "/c/LINKED.TXT", side + "/c/SUB/ALSO.TXT", ignored);
  fs::create_hard_link(side + "/outside/kept.txt", side + "/c/OUTLINK.TXT", ignored);
}

// One side: its file system, its open files, and (on the host's side) which
// host file each is, so that a copy of a file into itself can be told.
struct DriveSide {
  std::unique_ptr<platform::DosFs> fs;
  std::array<platform::DosHandle, kSlots> slots{};
  std::array<bool, kSlots> appending{};
  std::array<ino_t, kSlots> inode{};
  platform::DriveSet drives;  // the recording's, for its view
};

inline platform::DriveTable SideTable(const std::string& side) {
  platform::DriveTable table;
  table.folders[2] = side + "/c";
  table.folders[3] = side + "/d";
  return table;
}

// What a step did on one side, as text that the other side must match.
inline std::string Apply(DriveSide& side, const DriveStep& step) {
  using Op = DriveStep::Op;
  platform::DosFs& fs = *side.fs;
  platform::DosHandle& handle = side.slots[static_cast<std::size_t>(step.slot)];
  std::ostringstream out;
  platform::DosError code = 0;
  switch (step.op) {
    case Op::kMakeDir:
      code = fs.MakeDir(step.name);
      break;
    case Op::kChangeDir:
      code = fs.ChangeDir(step.name);
      out << fs.CurrentDir() << " ";
      break;
    case Op::kCreate:
    case Op::kAppend:
    case Op::kOpenRead:
      if (handle.IsOpen()) out << "closed " << fs.Close(handle) << " ";
      side.appending[static_cast<std::size_t>(step.slot)] = false;
      if (step.op == Op::kAppend) {
        for (std::size_t other = 0; other < side.slots.size(); ++other)
          if (side.appending[other]) {
            out << "closed " << fs.Close(side.slots[other]) << " ";
            side.appending[other] = false;
          }
      }
      code = step.op == Op::kCreate ? fs.Create(step.name, handle)
             : step.op == Op::kAppend ? fs.OpenAppend(step.name, handle)
                                      : fs.OpenRead(step.name, handle);
      side.appending[static_cast<std::size_t>(step.slot)] = step.op == Op::kAppend && code == 0;
      break;
    case Op::kWrite:
      code = fs.Write(handle, reinterpret_cast<const std::uint8_t*>(step.other.data()), step.other.size());
      break;
    case Op::kCopy: {
      std::uint64_t copied = 0;
      code = fs.Copy(handle, side.slots[static_cast<std::size_t>(step.target)], step.count, copied);
      out << copied << " copied ";
      break;
    }
    case Op::kRead: {
      std::string bytes(step.count, '\0');
      std::size_t got = 0;
      code = fs.Read(handle, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(), got);
      out << got << " read \"" << bytes.substr(0, got) << "\" ";
      break;
    }
    case Op::kClose:
      code = fs.Close(handle);
      side.appending[static_cast<std::size_t>(step.slot)] = false;
      break;
    case Op::kRename:
      code = fs.Rename(step.name, step.other);
      break;
    case Op::kIsDirectory:
      out << (fs.IsDirectory(step.name) ? "a folder " : "no folder ");
      break;
    case Op::kSelectDrive:
      code = fs.SelectDrive(step.name[0]);
      out << fs.CurrentDir() << " ";
      break;
    case Op::kCount:
      break;
  }
  out << "code " << code;
  if (code != 0) out << " refusal " << static_cast<int>(fs.LastRefusal());
  return out.str();
}

// The host file an open file of the host's side is, to tell copies of a
// file into itself.
inline void NoteInode(DriveSide& side, const DriveStep& step) {
  using Op = DriveStep::Op;
  if (step.op != Op::kCreate && step.op != Op::kAppend && step.op != Op::kOpenRead) return;
  ino_t& inode = side.inode[static_cast<std::size_t>(step.slot)];
  inode = 0;
  const auto host = side.fs->HostPath(step.name);
  struct stat info {};
  if (host && stat(host->c_str(), &info) == 0) inode = info.st_ino;
}

using DriveView = std::map<std::string, std::string>;

// The bytes of a file of a drive, asked of the drive itself (a DOS path
// would find a device in a file named NUL).
inline std::string DriveFileBytes(platform::Drive& drive, const std::vector<std::string_view>& names) {
  platform::Drive::Round round;
  platform::Drive::Found found;
  platform::Drive::Facts facts;
  int file = -1;
  if (drive.Look(names, {}, 0, round, found) != 0 || drive.Open(0, platform::Drive::Access::kRead, file, facts) != 0)
    return "unreadable";
  std::string bytes = "file ";
  std::uint8_t block[4096];
  for (std::size_t got = 1; got > 0;) {
    if (drive.Read(file, block, sizeof block, got) != 0) break;
    bytes.append(reinterpret_cast<const char*>(block), got);
  }
  drive.Close(file);
  return bytes;
}

// A drive as its DOS names show it: each path, and "folder" or the file's
// bytes.
inline void RecordingView(platform::Drive& drive, char letter, std::vector<std::string>& path, DriveView& view) {
  std::vector<std::string_view> names(path.begin(), path.end());
  std::vector<platform::Drive::Listed> listed;
  if (drive.List(names, listed) != 0) {
    view["?"] = "unlisted";
    return;
  }
  for (const auto& entry : listed) {
    path.push_back(entry.name);
    std::string dos{letter, ':'};
    for (const std::string& name : path) dos += "\\" + name;
    if (entry.kind == platform::Drive::Kind::kFolder) {
      view[dos] = "folder";
      RecordingView(drive, letter, path, view);
    } else {
      view[dos] = DriveFileBytes(drive, std::vector<std::string_view>(path.begin(), path.end()));
    }
    path.pop_back();
  }
}

inline DriveView HostView(const std::string& folder, char letter) {
  namespace fs = std::filesystem;
  DriveView view;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    std::string dos{letter, ':'};
    for (const auto& part : it->path().lexically_relative(folder))
      dos += "\\" + platform::Utf8ToCp437(part.string()).value_or("?");
    if (it->is_directory()) {
      view[dos] = "folder";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      view[dos] = "file " + bytes.str();
    }
  }
  return view;
}

inline std::string ViewDifference(const DriveView& recorded, const DriveView& host) {
  for (const auto& [name, what] : host) {
    const auto found = recorded.find(name);
    if (found == recorded.end()) return name + " is missing from the recording";
    if (found->second != what) {
      std::string difference = name;
      difference += " differs: recorded \"" + found->second;
      difference += "\", on the disk \"" + what;
      return difference += "\"";
    }
  }
  for (const auto& [name, what] : recorded)
    if (!host.contains(name)) return name + " is in the recording only";
  return {};
}

inline std::string Describe(const DriveStep& step) {
  static constexpr std::array<const char*, 12> kOps = {"make dir", "change dir", "create",  "append",
                                                       "open read", "write",     "copy",    "read",
                                                       "close",    "rename",     "is dir",  "select drive"};
  std::ostringstream out;
  out << kOps[static_cast<std::size_t>(step.op)] << " [" << step.slot << "] \"" << step.name << "\"";
  if (step.op == DriveStep::Op::kRename) out << " to \"" << step.other << "\"";
  if (step.op == DriveStep::Op::kCopy) out << " to [" << step.target << "] " << step.count;
  if (step.op == DriveStep::Op::kRead) out << " " << step.count;
  if (step.op == DriveStep::Op::kWrite) out << " " << step.other.size() << " bytes";
  return out.str();
}

// Runs the steps on both sides in a fresh folder; empty when the property
// held, else what differed first.
inline std::string CompareRecording(const std::vector<DriveStep>& steps) {
  const std::string root = MakeRunRoot();
  if (root.empty()) return {};
  const std::string a = root + "/a";
  const std::string b = root + "/b";
  LayOutSide(a);
  LayOutSide(b);
  const TreeSnapshot aBefore = Snapshot(a);
  const TreeSnapshot outsideBefore = Snapshot(b + "/outside");
  std::string fault;
  {
    DriveSide recorded;
    DriveSide host;
    std::string error;
    const auto below = platform::HostFolderDrives(SideTable(a), error);
    auto start = platform::DosFs::StartOnHost(SideTable(a), a + "/c", error);
    host.fs = platform::DosFs::Start(SideTable(b), b + "/c", error);
    if (!below || !start || !host.fs) fault = "the drives did not start: " + error;
    if (fault.empty()) {
      recorded.drives = platform::Recordings(*below);
      recorded.fs = platform::DosFs::Over(recorded.drives, std::move(*start));
    }
    for (std::size_t i = 0; fault.empty() && i < steps.size(); ++i) {
      const DriveStep& step = steps[i];
      if (step.op == DriveStep::Op::kCopy && host.slots[static_cast<std::size_t>(step.slot)].IsOpen() &&
          host.slots[static_cast<std::size_t>(step.target)].IsOpen() &&
          host.inode[static_cast<std::size_t>(step.slot)] == host.inode[static_cast<std::size_t>(step.target)])
        continue;
      const std::string onRecording = Apply(recorded, step);
      const std::string onHost = Apply(host, step);
      NoteInode(host, step);
      if (onRecording != onHost) {
        fault = "step " + std::to_string(i + 1) + " (" + Describe(step) + "): the recording: ";
        fault += onRecording + "; the disk: ";
        fault += onHost;
      }
    }
    for (DriveSide* side : {&recorded, &host})
      for (platform::DosHandle& handle : side->slots)
        if (side->fs && handle.IsOpen()) side->fs->Close(handle);
    for (const char letter : {'C', 'D'}) {
      if (!fault.empty()) break;
      std::vector<std::string> path;
      DriveView view;
      RecordingView(*recorded.drives[static_cast<std::size_t>(letter - 'A')], letter, path, view);
      const std::string difference =
          ViewDifference(view, HostView(b + "/" + static_cast<char>(letter - 'A' + 'a'), letter));
      if (!difference.empty()) fault = "after the steps, " + difference;
    }
  }
  if (fault.empty() && !Difference(aBefore, Snapshot(a)).empty())
    fault = "the folder below the recording changed:\n" + Difference(aBefore, Snapshot(a));
  if (fault.empty() && !Difference(outsideBefore, Snapshot(b + "/outside")).empty())
    fault = "a file outside the drives changed:\n" + Difference(outsideBefore, Snapshot(b + "/outside"));
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return fault;
}

}  // namespace vlfuzz
