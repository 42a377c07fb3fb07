#pragma once
// The author's user commands, read from a host text file for the package's
// user-script section, a line at a time, so that memory stays small whatever
// the file holds: the reading stops at the first line that cannot stand in
// a script.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_limits.h"

namespace vlpack {

struct UserScriptFile {
  std::vector<std::string> lines;   // CP437, without line ends
  std::vector<std::string> errors;  // at most one: the reading stops there
};

// A user-script file holds at most this many bytes: far more than any
// script needs, and a bound on what the build keeps in memory.
inline constexpr std::size_t kMostUserScriptBytes = std::size_t{1} << 20;
// A UTF-8 line longer than this cannot be a script line: no character of
// code page 437 takes more than three bytes (a byte order mark may go first).
inline constexpr std::size_t kMostLineBytes = 3 * platform::kTextLength + 3;

// Reads lines from bytes fed in pieces of any size (LF, CR LF or CR ends,
// UTF-8, an optional byte order mark). A line that CP437 cannot hold, that
// holds a control character other than a tab, that is longer than a script
// line can be, or that holds a section marker stops the reading with an
// error naming its line; so do more bytes than kMostUserScriptBytes.
class UserScriptReader {
 public:
  explicit UserScriptReader(std::string shownName) : shownName_(std::move(shownName)) {}
  // False once the reading has stopped: the rest need not be read.
  bool Feed(std::string_view bytes);
  // The end of the bytes: the last line, if it has no line end.
  UserScriptFile Finish();
  // A failure to read the bytes, with its reason.
  void Failed(const std::string& reason);

 private:
  void EndLine();
  void Stop(const std::string& problem);

  std::string shownName_;  // as messages show it, quoted
  std::string line_;       // UTF-8 bytes of the line so far
  bool afterCr_ = false;
  bool stopped_ = false;
  std::size_t lineNumber_ = 1;
  std::size_t bytesRead_ = 0;
  UserScriptFile file_;
};

// Reads the file with UserScriptReader; a file that cannot be opened or read
// is one error with the host's reason.
UserScriptFile ReadUserScriptFile(const std::filesystem::path& path);

}  // namespace vlpack
