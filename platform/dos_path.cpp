/*
 * Takes DOS path text apart without asking a disk. ParseDosPath strips the drive and a closing
 * colon, starts from the drive's current directory when the rest is relative, and applies the
 * pieces that DosPathPieces cuts. The names stay views in the spelling given; upper case is made
 * only for comparing, in DeviceNamed and PlaceKey. RefusedInPath decides the bytes for both the
 * parser and PathCanName.
 */
#include "platform/dos_path.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"
#include "platform/drive_letters.h"

namespace platform {
namespace {

// Applies one piece of a path onto names: '..' climbs (never above the
// root), '.' and empty pieces stay where they are.
void ApplyName(std::string_view piece, std::vector<std::string_view>& names) {
  // Of the pieces that name nothing only ".." has two characters, so the size alone tells it apart
  // below; "..." counts as a name.
  if (!NamesNothing(piece)) {
    names.emplace_back(piece);
  } else if (piece.size() == 2 && !names.empty()) {
    names.pop_back();
  }
}

// Applies each piece onto names; the last piece (after the last separator)
// is left in last. False when a piece holds a byte refused in a path.
bool SplitNames(std::string_view rest, std::vector<std::string_view>& names, std::string_view& last) {
  DosPathPieces pieces(rest);
  while (pieces.Next(last)) ApplyName(last, names);
  // Refused bytes are reported only after the whole text is split, so names has already changed
  // when this is false.
  return !pieces.MetRefused();
}

}  // namespace

bool RefusedInName(std::uint8_t byte) {
  switch (byte) {
    case '*':
    case '?':
    case '<':
    case '>':
    case '|':
    case '"':
      return true;
    default:
      // The byte is unsigned, so CP437 letters from 128 up are not mistaken for control bytes.
      return byte < 32;
  }
}

bool RefusedInPath(std::uint8_t byte) { return byte == ':' || RefusedInName(byte); }

bool PathCanName(std::string_view name) {
  return !NamesNothing(name) && std::none_of(name.begin(), name.end(), [](char c) {
    return RefusedInPath(static_cast<std::uint8_t>(c)) || IsDosSeparator(c);
  });
}

const DosPathPieces::ByteClasses& DosPathPieces::Classes() {
  static const ByteClasses kClasses = [] {
    // Zeroed entries mean kName, which therefore has to stay the first enumerator.
    ByteClasses table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
      if (IsDosSeparator(static_cast<char>(byte))) table[byte] = ByteClass::kSeparator;
      else if (RefusedInPath(static_cast<std::uint8_t>(byte))) table[byte] = ByteClass::kRefused;
    }
    return table;
  }();
  return kClasses;
}

std::string_view FolderPart(std::string_view path) {
  const std::size_t last = path.find_last_of(kDosSeparators);
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last);
}

// Without a separator npos + 1 wraps to 0 and the whole text is the last piece, a drive part
// included.
std::string_view LastPiece(std::string_view path) { return path.substr(path.find_last_of(kDosSeparators) + 1); }

std::string DosUpper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(Cp437Upper(static_cast<std::uint8_t>(c)));
  return upper;
}

std::string PlaceKey(const DosPath& path) {
  std::string key{LetterOfDrive(path.drive), ':'};
  for (const std::string_view name : path.names) {
    key += '\\';
    key += DosUpper(name);
  }
  return key;
}

Device DeviceNamed(std::string_view name) {
  const std::string_view beforeDot = name.substr(0, name.find('.'));
  if (beforeDot.size() < 3 || beforeDot.size() > 4) return Device::kNone;  // no device has a longer or shorter name
  const std::string base = DosUpper(beforeDot);
  if (base == "NUL") return Device::kNul;
  if (base == "CON") return Device::kCon;
  if (base == "AUX") return Device::kAux;
  if (base == "PRN") return Device::kPrn;
  // COM1 to COM4 and LPT1 to LPT3 are devices; COM0, COM5 and LPT4 remain ordinary names.
  if (base.size() == 4 && base[3] >= '1') {
    const std::string_view stem = std::string_view(base).substr(0, 3);
    if (stem == "COM" && base[3] <= '4') return Device::kCom;
    if (stem == "LPT" && base[3] <= '3') return Device::kLpt;
  }
  return Device::kNone;
}

DosError ParseDosPath(std::string_view text, int currentDrive, const CurrentDirs& currentDirs, DosPath& out) {
  out.names.clear();
  out.device = Device::kNone;
  out.drive = currentDrive;
  if (HasDrivePart(text)) {
    if (!IsDriveLetter(text[0])) return dos::kPathNotFound;
    out.drive = DriveOfLetter(text[0]);
    text.remove_prefix(2);
  }
  // One colon may close a device name: NUL:, PRN:.
  bool closingColon = false;
  // This comes after the drive part is removed, so the colon of a bare "C:" is not taken for a
  // closing one.
  if (!text.empty() && text.back() == ':') {
    closingColon = true;
    text.remove_suffix(1);
  }
  if (text.empty() || !IsDosSeparator(text.front())) {
    // The directory is that of the drive named, not of the current one: with DATA current on D:,
    // "D:X" gives DATA and X.
    const auto& current = currentDirs[static_cast<std::size_t>(out.drive)];
    out.names.assign(current.begin(), current.end());
  }
  std::string_view lastPiece;
  if (!SplitNames(text, out.names, lastPiece)) return dos::kPathNotFound;

  // Only the last piece written can be a device: "NUL\X" names none, nor does "NUL\", whose last
  // piece is empty.
  if (!NamesNothing(lastPiece)) out.device = DeviceNamed(lastPiece);
  if (closingColon && out.device == Device::kNone) return dos::kPathNotFound;
  return dos::kOk;
}

}  // namespace platform
