#pragma once
// The 32-byte entries of a FAT folder read one after the other: short
// entries with the names DOS saw, the long-name entries before them joined
// into the long name when their run is whole and its checksum is the short
// entry's, and what is never a file (deleted entries, the volume label, "."
// and "..", long names left without their short entry) passed over.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::size_t kFatEntryBytes = 32;

struct FatEntry {
  std::string shortName;  // CP437 as shown: a first byte 05 read as E5, the lower-case flags applied
  std::optional<std::string> longName;  // CP437, when every character of it is in code page 437
  bool folder = false;
  std::uint32_t firstCluster = 0;
  std::uint32_t size = 0;
};

class FatEntryReader {
 public:
  enum class Step : std::uint8_t { kEntry, kPassed, kEnd };

  // Reads the next entry of the folder; kEntry fills out. kEnd: the folder
  // ends here (a first byte 0).
  Step Read(const std::uint8_t* record, bool fat32, FatEntry& out);

  // The fields of a short entry, for the reader of one entry by its place.
  static bool IsDotEntry(const std::uint8_t* record);
  static std::uint32_t FirstCluster(const std::uint8_t* record, bool fat32);

 private:
  void TakeLongPart(const std::uint8_t* record);
  std::vector<char16_t> units_;  // the long name's UTF-16 units so far, from its last part
  int expected_ = 0;             // the sequence number of the long-name part expected next; 0: none
  std::uint8_t checksum_ = 0;
};

}  // namespace platform
