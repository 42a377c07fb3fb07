/*
 * Decodes the records of a FAT folder one at a time into file and folder entries. Long-name parts
 * precede their short entry, so Read must get the records in disk order: TakeLongPart gathers the
 * parts in units_ and counts them down in expected_, and the next short entry uses the result if
 * the run was whole and the checksum agrees. A broken run costs only the long name; the short
 * entry is still returned.
 */
#include "platform/fat_entries.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/little_endian.h"

namespace platform {
namespace {

constexpr std::uint8_t kDeleted = 0xE5;
constexpr std::uint8_t kStandsForDeleted = 0x05;  // a name whose first byte really is E5
constexpr std::uint8_t kLongNameAttributes = 0x0F;
constexpr std::uint8_t kVolumeLabel = 0x08;
constexpr std::uint8_t kFolder = 0x10;
constexpr std::uint8_t kLowerBase = 0x08;
constexpr std::uint8_t kLowerExtension = 0x10;
constexpr int kLastPart = 0x40;
constexpr int kMaxParts = 20;  // 260 characters

// Rotates the sum right by one bit and adds the next byte, modulo 256. After 41 hex, a space gives
// 80 + 20 + 20 = C0. It runs over the 11 bytes as stored, before ShortName replaces a leading 05.
std::uint8_t ShortNameChecksum(const std::uint8_t* name) {
  std::uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + name[i]);
  return sum;
}

void AppendShown(std::string& out, const std::uint8_t* bytes, int count, bool lower) {
  int length = count;
  while (length > 0 && bytes[length - 1] == ' ') --length;
  for (int i = 0; i < length; ++i) out.push_back(static_cast<char>(lower ? Cp437Lower(bytes[i]) : bytes[i]));
}

// Works on a copy so that the record keeps its stored bytes for the checksum. "README  TXT" with
// both lower-case flags becomes "readme.txt"; a blank extension adds no dot.
std::string ShortName(const std::uint8_t* record) {
  std::uint8_t name[11];
  std::memcpy(name, record, sizeof name);
  if (name[0] == kStandsForDeleted) name[0] = kDeleted;
  std::string shown;
  AppendShown(shown, name, 8, (record[12] & kLowerBase) != 0);
  std::string extension;
  AppendShown(extension, name + 8, 3, (record[12] & kLowerExtension) != 0);
  if (!extension.empty()) shown += "." + extension;
  return shown;
}

// The long name in code page 437, or nothing when a character of it has no
// place there (or its UTF-16 is broken).
std::optional<std::string> LongNameInCp437(const std::vector<char16_t>& units) {
  std::string name;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t code = units[i];
    // The name ends at its first zero unit, so filler after it is not converted. A name that fills
    // its last part has no zero and ends with the vector.
    if (code == 0) break;
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair and steps over its second half: D83D DE00 gives 10000 + F400 + 200
      // = 1F600 hex.
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    const auto byte = code == 0 ? std::nullopt : UnicodeToCp437(code);
    if (!byte) return std::nullopt;
    name.push_back(static_cast<char>(*byte));
  }
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace

bool FatEntryReader::IsDotEntry(const std::uint8_t* record) {
  static constexpr char kDot[] = ".          ";
  static constexpr char kDotDot[] = "..         ";
  return std::memcmp(record, kDot, 11) == 0 || std::memcmp(record, kDotDot, 11) == 0;
}

std::uint32_t FatEntryReader::FirstCluster(const std::uint8_t* record, bool fat32) {
  // The upper half counts only on FAT32; elsewhere bytes 20 and 21 are ignored.
  const std::uint32_t high = fat32 ? Le16(record + 20) : 0;
  return (high << 16) | Le16(record + 26);
}

// Parts arrive with the highest number first, and that one carries kLastPart. A two-part name
// comes as 42, 01 hex, and expected_ goes 2, 1, then -1.
void FatEntryReader::TakeLongPart(const std::uint8_t* record) {
  const int sequence = record[0] & 0x1F;
  if ((record[0] & kLastPart) != 0) {
    units_.assign(std::size_t{13} * static_cast<std::size_t>(sequence), 0);
    checksum_ = record[13];
    expected_ = sequence;
  }
  // Zero must be refused even when it equals expected_, because base below is computed from
  // sequence - 1. After a refusal, parts are ignored until one with kLastPart starts a new run.
  if (sequence == 0 || sequence > kMaxParts || sequence != expected_ || record[13] != checksum_ ||
      units_.size() < std::size_t{13} * static_cast<std::size_t>(sequence)) {
    expected_ = 0;
    return;
  }
  static constexpr int kUnitOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  const std::size_t base = std::size_t{13} * static_cast<std::size_t>(sequence - 1);
  for (std::size_t i = 0; i < 13; ++i) units_[base + i] = static_cast<char16_t>(Le16(record + kUnitOffsets[i]));
  --expected_;
  if (expected_ == 0) expected_ = -1;  // whole: waiting for its short entry
}

FatEntryReader::Step FatEntryReader::Read(const std::uint8_t* record, bool fat32, FatEntry& out) {
  const std::uint8_t first = record[0];
  const std::uint8_t attributes = record[11];
  if (first == 0) return Step::kEnd;
  if (first == kDeleted) {
    expected_ = 0;
    return Step::kPassed;
  }
  // This test must come before the volume label's, whose bit is also set in the long-name
  // attributes.
  if ((attributes & 0x3F) == kLongNameAttributes) {
    TakeLongPart(record);
    return Step::kPassed;
  }
  // Saved before the reset, so a run serves only the record right after it, even when that record
  // is passed over.
  const bool whole = expected_ == -1;
  expected_ = 0;
  if ((attributes & kVolumeLabel) != 0 || IsDotEntry(record)) return Step::kPassed;
  out.shortName = ShortName(record);
  // A blank base with an extension shows as ".TXT" and is passed over here; by then out has been
  // partly written, so it counts only on kEntry.
  if (out.shortName.empty() || out.shortName[0] == '.') return Step::kPassed;
  out.longName.reset();
  if (whole && checksum_ == ShortNameChecksum(record)) out.longName = LongNameInCp437(units_);
  out.folder = (attributes & kFolder) != 0;
  out.firstCluster = FirstCluster(record, fat32);
  out.size = out.folder ? 0 : Le32(record + 28);
  return Step::kEntry;
}

}  // namespace platform
