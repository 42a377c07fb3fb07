// Names that a DOS program, run in an emulator over the installed folder,
// could not open by an 8.3 name. The installer itself has no such cut, so
// this is asked for (--dos-names).

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/dos_path.h"
#include "vlpack/name_reasons.h"
#include "vlpack/package_checks.h"
#include "vlpack/shown_text.h"

namespace vlpack {
namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

// Bytes that a short name cannot hold though a long one may.
bool LongOnly(std::uint8_t byte) {
  return byte == ' ' || byte == '.' || std::string_view("+,;=[]").find(static_cast<char>(byte)) != std::string_view::npos ||
         platform::RefusedInName(byte);
}

// Why a piece of a path has no 8.3 form, or nothing.
std::optional<std::string> ShortFormProblem(std::string_view piece) {
  const std::size_t dot = piece.find('.');
  const std::string_view base = piece.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : piece.substr(dot + 1);
  if (base.empty() || base.size() > kBaseLength) return "a name of 1 to 8 characters before its dot";
  if (extension.size() > kExtensionLength) return "an extension of at most 3 characters";
  const auto held = [](std::string_view part) {
    return std::any_of(part.begin(), part.end(), [](char c) { return LongOnly(static_cast<std::uint8_t>(c)); });
  };
  if (held(base) || held(extension)) return "no space, second dot or any of + , ; = [ ]";
  return std::nullopt;
}

}  // namespace

void CheckShortNames(const Package& package, std::vector<Finding>& findings) {
  for (const ScriptEntry& entry : package.entries) {
    if (!entry.done) continue;
    platform::DosPathPieces pieces(entry.name.View());
    std::string_view piece;
    while (pieces.NextName(piece)) {
      if (const auto problem = ShortFormProblem(piece)) {
        findings.emplace_back(entry.line, false, "a DOS program could not open " + Quoted(entry.name.View()) +
                                                     " by an 8.3 name: " + Quoted(piece) + " needs " + *problem);
        break;
      }
    }
  }
}

}  // namespace vlpack
