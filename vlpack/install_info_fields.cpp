#include "vlpack/install_info_fields.h"

#include <cstdint>

#include "platform/dos_limits.h"
#include "platform/dos_path.h"
#include "vlpack/name_reasons.h"

namespace vlpack {
namespace {

std::optional<std::string> LineProblem(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 32 || byte == 127) return "holds a control character";
  }
  if (text.find('#') != std::string::npos) return "holds a \"#\", which makes its line a comment";
  if (text.find("[install info end]") != std::string::npos) return "holds \"[install info end]\"";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> TitleProblem(const std::string& title) {
  if (auto problem = LineProblem(title)) return problem;
  const std::size_t room = platform::kTextLength - std::string("installtitle=").size();
  if (title.size() > room) return "is longer than " + std::to_string(room) + " characters";
  return std::nullopt;
}

std::optional<std::string> DataFileProblem(const std::string& name) {
  if (name.empty()) return "is empty";
  if (auto problem = LineProblem(name)) return problem;
  if (name.find('=') != std::string::npos) return "holds a \"=\"";
  if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos)
    return "is not a plain file name (the pack lies beside vlinstal.log)";
  if (const auto why = RefusedComponent(name)) return "holds " + *why;
  if (name.back() == ' ') return "ends in a space";
  if (name.size() > platform::kFileNameLength) return "is longer than 79 characters";
  if (platform::DosUpper(name) == "VLINSTAL.LOG") return "is the script's own name";
  return std::nullopt;
}

}  // namespace vlpack
