/*
 * Turns the text of --from into a drive and a directory in two stages. PlaceOfFrom picks the drive
 * and, for a host path that no drive holds, adds a mapping to the table, so it has to run before
 * the drives are built from that table. A host folder below a mapped one becomes a list of names
 * through DosNamesBelow, while a DOS path travels on as text. DosFsAt then builds the DOS layer on
 * the start and tries such a path as a change of directory.
 */
#include "platform/start_place.h"

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/drive_letters.h"
#include "platform/quoted.h"

namespace platform {
namespace {

// Why a DOS path of --from is no folder to start on, in plain words.
std::string WhyNotEntered(Refusal why, int drive) {
  switch (why) {
    case Refusal::kDataError:
      return "cannot be read: the image is damaged there";
    case Refusal::kNameTooLong:
      return "is longer than a DOS current directory may be";
    case Refusal::kBadName:
      return "holds a character DOS refuses in a path";
    default:
      return std::string("is no folder of drive ") + LetterOfDrive(drive) + ":";
  }
}

// A host folder, image or archive: the drive that holds or maps it, else
// the first free letter, mapped to it.
std::optional<StartPlace> HostPlace(DriveTable& table, const std::string& from, const std::string& hostCwd,
                                    std::string& error) {
  std::string reason;
  auto target = DriveTable::Resolve(from, hostCwd, reason);
  if (!target) {
    error = "--from " + Quoted(from) + ": " + reason;
    return std::nullopt;
  }
  // An image is matched by its own path and starts at its root; a folder may lie deeper than the
  // one its drive maps, and rest receives that remainder.
  if (target->image) {
    if (const int drive = table.DriveOfImage(target->path); drive >= 0) return StartPlace{{drive, {}}, {}};
  } else {
    std::string rest;
    if (const int drive = table.DriveHolding(target->path, rest); drive >= 0) {
      // Once a drive holds the folder, a name DOS cannot use ends the search; the folder is not
      // mapped to a free letter instead.
      auto names = DosNamesBelow(rest, "--from " + Quoted(from), error);
      if (!names) return std::nullopt;
      return StartPlace{{drive, std::move(*names)}, {}};
    }
  }
  const int free = table.FirstFree();
  if (free < 0) {
    error = "--from " + Quoted(from) + ": no drive letter is left for it (the drive table maps all of A: to Z:)";
    return std::nullopt;
  }
  // The table is mapped only here, after the last check that can fail, so a refused --from adds no
  // drive.
  table.Map(free, std::move(*target));
  return StartPlace{{free, {}}, {}};
}

}  // namespace

std::optional<StartPlace> PlaceOfFrom(DriveTable& table, const std::string& from, const std::string& hostCwd,
                                      std::string& error) {
  if (from.empty()) {
    error = "--from names nothing";
    return std::nullopt;
  }
  // The empty case has returned above, so from[0] exists. Text with a drive part and a drive
  // letter counts as a DOS path and is never tried as a host path, even when that letter is
  // unmapped.
  if (!HasDrivePart(from) || !IsDriveLetter(from[0])) return HostPlace(table, from, hostCwd, error);
  const int drive = DriveOfLetter(from[0]);
  if (!table.Mapped(drive)) {
    error = "--from " + Quoted(from) + ": drive " + LetterOfDrive(drive) + ": is not mapped (VLINSTAL_DRIVES maps the drives)";
    return std::nullopt;
  }
  auto dosPath = Utf8ToCp437(from);
  if (!dosPath) {
    error = "--from " + Quoted(from) + ": holds a character that code page 437 lacks";
    return std::nullopt;
  }
  return StartPlace{{drive, {}}, std::move(*dosPath)};
}

std::unique_ptr<DosFs> DosFsAt(DriveSet drives, StartPlace place, const std::string& from, std::string& error) {
  // Read before place.start is moved from, because the error message below still needs the drive.
  const int drive = place.start.drive;
  auto fs = DosFs::Over(std::move(drives), std::move(place.start));
  if (!place.dosPath.empty() && fs->ChangeDir(place.dosPath) != dos::kOk) {
    error = "--from " + Quoted(from) + ": " + WhyNotEntered(fs->LastRefusal(), drive);
    return nullptr;
  }
  return fs;
}

std::optional<std::vector<std::string>> DosNamesBelow(std::string_view rest, const std::string& what,
                                                      std::string& error) {
  std::vector<std::string> names;
  std::size_t length = 3;  // X:\ .
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view host = rest.substr(start, end - start);
    const auto dos = Utf8ToCp437(host);
    if (!dos || !PathCanName(*dos)) {
      error = what + " has a name DOS cannot use: " + Quoted(host);
      return std::nullopt;
    }
    // Counts CP437 bytes, not UTF-8 ones, plus a separator before each name but the first:
    // GAMES/KEEN gives 3 + 5 = 8, then 8 + 4 + 1 = 13.
    length += dos->size() + (names.empty() ? 0 : 1);
    names.push_back(*dos);
    start = end + 1;
  }
  // Checked after the loop so that the message can give the full length; an empty rest gives no
  // names and length 3.
  if (length > kDirNameLength) {
    error = what + " is longer than DOS allows (" + std::to_string(length) + " of " + std::to_string(kDirNameLength) +
            " characters)";
    return std::nullopt;
  }
  return names;
}

}  // namespace platform
