#pragma once
// A package read exactly as the installer reads it: the installer's own
// script reading on a run whose drive C: is the package folder. What it
// finds along the way, and what the installer would make of it, goes into
// the findings.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/short_text.h"

namespace vlpack {

struct Finding {
  int line = 0;        // in vlinstal.log; 0 for the package as a whole
  bool error = false;  // errors fail the check, warnings do not
  std::string message;
};

struct ScriptEntry {
  int line = 0;            // of the name
  bool folder = false;
  ShortText name;
  std::size_t rawLength = 0;  // the name line's length before the 255-byte cut
  std::int32_t size = 0;   // files: as read; 0 when refused
  int sizeLine = 0;
  std::int64_t offset = 0; // files: where the contents begin in the pack
};

struct UserLine {
  int line = 0;
  ShortText text;
};

struct Package {
  bool scriptFound = false;
  bool entriesRead = false;     // the install-script section was reached
  ShortText dataFileName;
  int dataFileLine = 0;
  ShortText title;
  std::int32_t totalBytes = 0;
  int totalBytesLine = 0;
  std::vector<ScriptEntry> entries;
  std::vector<UserLine> commands;  // the lines with "move:" or "addini:"
  std::optional<std::uint64_t> packLength;  // nothing when the pack cannot be opened or is the keyboard
  std::vector<Finding> findings;
};

// Reads the package in the host folder (which must exist).
Package ReadPackage(const std::string& folder);

}  // namespace vlpack
