/*
 * Tells whether a title or a data file name can stand in an install-info line without being
 * misread. Both go through LineProblem for what would upset the line itself, then through limits
 * of their own; the answer is the end of a sentence whose subject the caller supplies, or nothing.
 */
#include "vlpack/install_info_fields.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "installer/install_info_keys.h"
#include "installer/script_markers.h"
#include "platform/dos_limits.h"
#include "platform/dos_path.h"
#include "vlpack/name_reasons.h"
#include "vlpack/shown_text.h"

namespace vlpack {
namespace {

constexpr std::array<std::string_view, 3> kKeys = {kDataFileKey, kInstallTitleKey, kTotalBytesKey};
constexpr std::array<std::string_view, 6> kMarkers = {kInstallInfoBegins, kInstallInfoEnds,  kEntriesBegin,
                                                      kEntriesEnd,        kUserScriptBegins, kUserScriptEnds};

std::optional<std::string> LineProblem(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (IsControlByte(byte)) return "holds a control character";
  }
  if (text.find(kCommentMark) != std::string::npos) return "holds a \"#\", which makes its line a comment";
  // Keys are looked for anywhere in the text, not just at its start, and in this exact case.
  for (const std::string_view key : kKeys)
    if (text.find(key) != std::string::npos)
      return "holds \"" + std::string(key) + "\", which the installer would read as that key";
  for (const std::string_view marker : kMarkers)
    if (text.find(marker) != std::string::npos)
      return "holds \"" + std::string(marker) + "\", which the installer would read as a section marker";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> TitleProblem(const std::string& title) {
  if (auto problem = LineProblem(title)) return problem;
  // Key and title share one line: were the text limit 80, the 13 characters of "installtitle="
  // would leave 67.
  const std::size_t room = platform::kTextLength - kInstallTitleKey.size();
  if (title.size() > room) return "is longer than " + std::to_string(room) + " characters";
  return std::nullopt;
}

std::optional<std::string> DataFileProblem(const std::string& name) {
  // Goes first because name.back() further down needs at least one character.
  if (name.empty()) return "is empty";
  if (auto problem = LineProblem(name)) return problem;
  if (name.find('=') != std::string::npos) return "holds a \"=\"";
  // Separators are caught before RefusedComponent, which expects a single component.
  if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos)
    return "is not a plain file name (the pack lies beside vlinstal.log)";
  if (name == "." || name == "..") return "names a folder, not a file";
  if (const auto why = RefusedComponent(name)) return "holds " + *why;
  if (name.back() == ' ') return "ends in a space";
  if (name.size() > platform::kFileNameLength)
    return "is longer than " + std::to_string(platform::kFileNameLength) + " characters";
  // Upper-casing first also catches "VlInstal.Log", the same file to DOS.
  if (platform::DosUpper(name) == "VLINSTAL.LOG") return "is the script's own name";
  return std::nullopt;
}

}  // namespace vlpack
