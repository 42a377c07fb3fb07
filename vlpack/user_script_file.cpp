/*
 * Reads a text file of user commands into checked CP437 lines. ReadUserScriptFile passes blocks to
 * Feed, which splits them into lines byte by byte; EndLine converts, checks and stores each line,
 * and Finish takes a last unended line and hands over the result. The first error sets stopped_,
 * after which the reader accepts nothing more, so the result holds at most one error beside the
 * lines read before it.
 */
#include "vlpack/user_script_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "common/short_text.h"
#include "installer/script_markers.h"
#include "platform/cp437.h"
#include "platform/dos_limits.h"
#include "vlpack/shown_text.h"

namespace vlpack {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsControl(std::uint8_t byte) { return IsControlByte(byte) && byte != '\t'; }

// The bytes as read are UTF-8; the control bytes' symbols (a ☺ is byte 1)
// are looked for again in the CP437 form.
std::optional<std::string> LineProblem(const std::string& cp437) {
  for (const char c : cp437)
    if (IsControl(static_cast<std::uint8_t>(c)))
      return "holds the symbol of a control character (byte " + std::to_string(static_cast<std::uint8_t>(c)) + ")";
  // Counts characters after conversion, one byte each. The limit in Feed counts UTF-8 bytes and
  // only bounds the buffer, so a line can pass there and fail here.
  if (cp437.size() > platform::kTextLength)
    return "is longer than the " + std::to_string(platform::kTextLength) + " characters a script line keeps";
  // Whole, as a script line: the installer reads it as a marker where it holds one.
  const common::ShortText line(cp437);
  if (EndsUserScript(line) || HoldsMarker(line, kUserScriptBegins))
    return "holds a section marker; the file holds the commands only";
  return std::nullopt;
}

}  // namespace

void UserScriptReader::Stop(const std::string& problem) {
  // The number is still that of the faulty line, as EndLine raises it only after storing a line.
  file_.errors.push_back(shownName_ + ", line " + std::to_string(lineNumber_) + ": " + problem);
  stopped_ = true;
}

void UserScriptReader::Failed(const std::string& reason) {
  if (stopped_) return;
  file_.errors.push_back(shownName_ + ": cannot be read: " + reason);
  stopped_ = true;
}

void UserScriptReader::EndLine() {
  std::string_view text = line_;
  if (lineNumber_ == 1 && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const auto converted = platform::Utf8ToCp437(text);
  if (!converted) return Stop("not UTF-8, or holds a character code page 437 lacks");
  if (const auto problem = LineProblem(*converted)) return Stop("the line " + *problem);
  file_.lines.push_back(*converted);
  line_.clear();
  ++lineNumber_;
}

bool UserScriptReader::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    // Checked for each byte, because a line end earlier in the same block may have stopped the
    // reading.
    if (stopped_) return false;
    if (++bytesRead_ > kMostUserScriptBytes) {
      Stop("the file holds more than " + std::to_string(kMostUserScriptBytes) + " bytes, more than a user script may");
      return false;
    }
    // The CR has already ended the line, so the LF after it is skipped. The flag is a member
    // because the pair may be split between two calls.
    const bool lfOfCrLf = afterCr_ && c == '\n';
    afterCr_ = c == '\r';
    if (lfOfCrLf) continue;
    if (c == '\r' || c == '\n') {
      EndLine();
      continue;
    }
    if (IsControl(static_cast<std::uint8_t>(c))) {
      Stop("the line holds a control character (byte " + std::to_string(static_cast<std::uint8_t>(c)) + ")");
    } else if (line_.size() == kMostLineBytes) {
      Stop("the line is longer than the " + std::to_string(platform::kTextLength) + " characters a script line keeps");
    } else {
      line_.push_back(c);
    }
  }
  return !stopped_;
}

UserScriptFile UserScriptReader::Finish() {
  // A file that ends with a line end leaves line_ empty here and gains no extra empty line.
  if (!stopped_ && !line_.empty()) EndLine();
  stopped_ = true;
  return std::move(file_);
}

UserScriptFile ReadUserScriptFile(const std::filesystem::path& path) {
  UserScriptReader reader(QuotedHost(path.string()));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    reader.Failed(std::strerror(errno));
    return reader.Finish();
  }
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // A read interrupted by a signal is tried again and is not an error.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) reader.Failed(std::strerror(errno));
    // Zero is the end of the file. The size is converted only when it is positive, since the first
    // test ends the loop otherwise.
    if (got <= 0 || !reader.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) break;
  }
  ::close(fd);
  return reader.Finish();
}

}  // namespace vlpack
