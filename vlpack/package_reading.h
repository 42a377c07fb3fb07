#pragma once
// A package read by running the installer on it: a whole run in this
// process, the destination typed as keys, on drives whose writes go nowhere,
// with a watcher that keeps each step and its line in vlinstal.log. What a
// script means is decided by the installer's own stages; this only keeps
// what they did, for the checks and the listing.

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/short_text.h"
#include "installer/install_info_keys.h"
#include "installer/run_observer.h"
#include "installer/script_reading.h"
#include "installer/user_command.h"
#include "platform/drive_table.h"
#include "platform/input_source.h"

namespace vlpack {

struct Finding {
  Finding() = default;
  Finding(int atLine, bool isError, std::string text) : line(atLine), error(isError), message(std::move(text)) {}

  int line = 0;        // in vlinstal.log; 0 for the package as a whole
  bool error = false;  // errors fail the check, warnings do not
  std::string message;
  // The error that says where and why the installer stops with a failure
  // message. A package has one exactly when its run so stops; every other
  // error is a package that installs, but not as its author meant.
  bool stops = false;
};

struct InfoLine {
  int line = 0;
  common::ShortText text;              // as read, before a totalbytes= line is cut to its value
  InstallInfoKeys keys;
};

struct ScriptEntry {
  int line = 0;            // of the name
  bool folder = false;
  common::ShortText name;
  std::size_t rawLength = 0;  // the name line's length before the cut
  HandedName path;            // where the installer put it
  std::int32_t size = 0;   // files: as read; 0 when refused
  int sizeLine = 0;
  bool sizeRefused = false;
  std::int64_t offset = 0; // files: where the contents begin in the pack
  bool done = true;        // false: a folder not made, or the file the run stopped at
  bool folderMissing = false;  // a folder not made: the folder it lies in is not there
};

struct UserLine {
  int line = 0;
  common::ShortText text;
  UserCommand command = UserCommand::kNone;
  bool done = false;  // the installer carried it out
};

// Where a run stopped, and what the stages knew then.
struct RunEnd {
  enum class Phase : std::uint8_t { kScriptOpen, kInstallInfo, kDestination, kPack, kEntries, kUserScript, kDone };
  Phase phase = Phase::kScriptOpen;
  common::ShortText message;         // empty when the run ended without one (Esc, Ctrl-Break)
  int exitCode = -1;
  bool inEntry = false;      // stopped inside a file entry (its name read): the last entry
  bool targetFolderMissing = false;  // of that entry's file
  bool targetIsFolder = false;
  bool carriedFailure = false;  // a directory entry's failure was still pending
};

struct Package {
  bool scriptFound = false;
  bool entriesRead = false;     // the install-script section was reached
  std::string startError;       // the run could not start
  common::ShortText installDir;         // as the input box took it
  common::ShortText dataFileName;
  int dataFileLine = 0;
  common::ShortText title;
  bool titleOverFrame = false;  // the title as drawn overwrote the frame around it
  std::int32_t totalBytes = 0;
  int totalBytesLine = 0;
  std::vector<InfoLine> infoLines;
  int infoBegins = 0;
  MarkerSearch infoSearch = MarkerSearch::kScriptEnded;
  int entriesBegin = 0;
  MarkerSearch entriesSearch = MarkerSearch::kScriptEnded;
  bool entriesEndSomewhere = false;  // a later line would end the entries
  std::vector<ScriptEntry> entries;
  int userBegins = 0;
  MarkerSearch userSearch = MarkerSearch::kScriptEnded;
  bool userEnded = false;          // a line ended the user script
  std::vector<UserLine> commands;  // the lines with a user command
  std::optional<std::uint64_t> packLength;  // nothing when the pack is not open or is the keyboard
  int loneLineFeed = 0;            // the first line read that holds an LF as a byte
  RunEnd end;
};

// The installer's run with C: on the package's folder, or on the image or
// archive whose root holds the package, started at its root, the
// destination typed (printable ASCII), and Enter.
Package ReadPackage(const std::string& place, const std::string& installDir);
// The same on any drives, with the keys as bytes or from any source; each
// letter of emptyDrives that the table leaves unmapped is an empty drive;
// from: where the run starts instead of hostCwd, as --from gives it.
Package ReadPackageOn(const platform::DriveTable& drives, const std::string& hostCwd, const std::string& keys,
                      std::bitset<platform::kDriveCount> emptyDrives = {}, std::optional<std::string> from = {});
Package ReadPackageOn(const platform::DriveTable& drives, const std::string& hostCwd,
                      std::unique_ptr<platform::InputSource> keys, std::bitset<platform::kDriveCount> emptyDrives = {},
                      std::optional<std::string> from = {});

}  // namespace vlpack
