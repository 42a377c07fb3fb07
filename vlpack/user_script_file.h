#pragma once
// The author's user commands, read from a host text file for the package's
// user-script section.

#include <filesystem>
#include <string>
#include <vector>

namespace vlpack {

struct UserScriptFile {
  std::vector<std::string> lines;   // CP437, without line ends
  std::vector<std::string> errors;
};

// Reads the file's lines (LF, CR LF or CR ends, UTF-8, an optional byte
// order mark). A line that CP437 cannot hold, that holds a control
// character other than a tab, that is longer than a script line can be, or
// that holds a section marker is an error with its line number.
UserScriptFile ReadUserScriptFile(const std::filesystem::path& path);

}  // namespace vlpack
