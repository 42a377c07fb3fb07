// libFuzzer target: the reading of a user-script file on any bytes. The
// bytes fed in pieces of any size read as the bytes fed at once and as the
// same bytes in a file; a reading that succeeds gives lines that stand in a
// script and that are exactly the text, and one that fails gives one error.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/whole_run_check.h"
#include "installer/script_markers.h"
#include "platform/cp437.h"
#include "platform/dos_limits.h"
#include "vlpack/user_script_file.h"

namespace {

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "user script reading: %s\n", what);
  std::abort();
}

vlpack::UserScriptFile InPieces(std::string_view bytes, std::uint8_t seed) {
  vlpack::UserScriptReader reader("\"f\"");
  std::size_t piece = seed % 7 + 1;
  while (!bytes.empty() && reader.Feed(bytes.substr(0, piece))) {
    bytes.remove_prefix(std::min(piece, bytes.size()));
    piece = piece * 5 % 11 + 1;
  }
  return reader.Finish();
}

// The errors name the file: with another name only their count is the same.
bool Same(const vlpack::UserScriptFile& a, const vlpack::UserScriptFile& b, bool sameName) {
  return a.lines == b.lines && (sameName ? a.errors == b.errors : a.errors.size() == b.errors.size());
}

// The text with the byte order mark dropped, every line end as LF and the
// last line's end dropped.
std::string Normalised(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    text.push_back(bytes[i] == '\r' ? '\n' : bytes[i]);
  }
  if (text.ends_with('\n')) text.pop_back();
  return text;
}

void CheckLines(std::string_view bytes, const vlpack::UserScriptFile& file) {
  std::string joined;
  for (const std::string& line : file.lines) {
    if (line.size() > platform::kTextLength) Fault("a line longer than a script line");
    for (const char c : line) {
      const auto byte = static_cast<std::uint8_t>(c);
      if ((byte < 32 && byte != '\t') || byte == 127) Fault("a control byte in a line");
    }
    if (line.find(kUserScriptEnds) != std::string::npos || line.find(kUserScriptBegins) != std::string::npos)
      Fault("a section marker in a line");
    if (&line != &file.lines.front()) joined.push_back('\n');
    joined += line;
  }
  const auto expected = platform::Utf8ToCp437(Normalised(bytes));
  if (!expected || *expected != joined) Fault("the lines are not the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vlfuzz::SessionFolder folder;
  if (folder.path.empty() || size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  vlpack::UserScriptReader whole("\"f\"");
  whole.Feed(bytes);
  const vlpack::UserScriptFile once = whole.Finish();
  if (once.errors.size() > 1) Fault("more than one error");
  if (!Same(once, InPieces(bytes, data[0]), true)) Fault("the pieces read otherwise than the whole");
  const std::string path = folder.path + "/commands.txt";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!Same(once, vlpack::ReadUserScriptFile(path), false)) Fault("the file reads otherwise than its bytes");
  if (once.errors.empty()) CheckLines(bytes, once);
  return 0;
}
