#include "vlpack/user_script_file.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/cp437.h"
#include "platform/dos_limits.h"

namespace vlpack {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      line.push_back(c);
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::optional<std::string> LineProblem(const std::string& cp437) {
  for (const char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    if ((byte < 32 && byte != '\t') || byte == 127) return "holds a control character";
  }
  if (cp437.size() > platform::kTextLength) return "is longer than the 255 characters a script line keeps";
  if (cp437.find("[userscript end]") != std::string::npos || cp437.find("[userscript begin]") != std::string::npos)
    return "holds a section marker; the file holds the commands only";
  return std::nullopt;
}

}  // namespace

UserScriptFile ReadUserScriptFile(const std::filesystem::path& path) {
  UserScriptFile file;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    file.errors.push_back("\"" + path.string() + "\": cannot be read");
    return file;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    file.errors.push_back("\"" + path.string() + "\": cannot be read");
    return file;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  int number = 0;
  for (const std::string& line : SplitLines(text)) {
    ++number;
    const std::string where = "\"" + path.string() + "\", line " + std::to_string(number) + ": ";
    const auto converted = platform::Utf8ToCp437(line);
    if (!converted) {
      file.errors.push_back(where + "not UTF-8, or holds a character code page 437 lacks");
    } else if (const auto problem = LineProblem(*converted)) {
      file.errors.push_back(where + "the line " + *problem);
    } else {
      file.lines.push_back(*converted);
    }
  }
  return file;
}

}  // namespace vlpack
