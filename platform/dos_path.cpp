#include "platform/dos_path.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/drive_letters.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Splits at separators, applying '.' and '..' onto names.
void ApplyNames(std::string_view rest, std::vector<std::string_view>& names) {
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view piece = rest.substr(start, end - start);
    if (piece == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!piece.empty() && piece != ".") {
      names.emplace_back(piece);
    }
    start = end + 1;
  }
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
      return byte < 32;
  }
}

std::string DosUpper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(Cp437Upper(static_cast<std::uint8_t>(c)));
  return upper;
}

Device DeviceNamed(std::string_view name) {
  const std::string_view beforeDot = name.substr(0, name.find('.'));
  if (beforeDot.size() < 3 || beforeDot.size() > 4) return Device::kNone;  // no device has a longer or shorter name
  const std::string base = DosUpper(beforeDot);
  if (base == "NUL") return Device::kNul;
  if (base == "CON") return Device::kCon;
  if (base == "AUX") return Device::kAux;
  if (base == "PRN") return Device::kPrn;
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
  if (text.size() >= 2 && text[1] == ':') {
    if (!IsDriveLetter(text[0])) return dos::kPathNotFound;
    out.drive = DriveOfLetter(text[0]);
    text.remove_prefix(2);
  }
  if (std::any_of(text.begin(), text.end(), [](char c) { return RefusedInName(static_cast<std::uint8_t>(c)); }))
    return dos::kPathNotFound;
  // One colon may close a device name: NUL:, PRN:.
  bool closingColon = false;
  if (!text.empty() && text.back() == ':') {
    closingColon = true;
    text.remove_suffix(1);
  }
  if (text.find(':') != std::string_view::npos) return dos::kPathNotFound;

  if (text.empty() || !IsSeparator(text.front())) {
    const auto& current = currentDirs[static_cast<std::size_t>(out.drive)];
    out.names.assign(current.begin(), current.end());
  }
  ApplyNames(text, out.names);

  const std::size_t lastSeparator = text.find_last_of("\\/");
  const std::string_view lastPiece = text.substr(lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1);
  if (lastPiece != "." && lastPiece != "..") out.device = DeviceNamed(lastPiece);
  if (lastPiece.empty()) out.device = Device::kNone;
  if (closingColon && out.device == Device::kNone) return dos::kPathNotFound;
  return dos::kOk;
}

}  // namespace platform
