#include "installer/arguments.h"

#include <string_view>

#include "installer/visible_bytes.h"
#include "platform/typed_ahead.h"
#include "screen/input_box.h"

namespace {

constexpr std::string_view kDirOption = "--dir";
constexpr std::string_view kDirEquals = "--dir=";

Arguments Wrong(std::string line) {
  Arguments wrong;
  wrong.asked = Arguments::Asked::kWrong;
  wrong.wrong = std::move(line) + " (vlinstal --help shows the usage)";
  return wrong;
}

}  // namespace

Arguments ReadArguments(std::span<const char* const> words) {
  Arguments arguments;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--help" || word == "--version") {
      arguments.asked = word == "--help" ? Arguments::Asked::kHelp : Arguments::Asked::kVersion;
      return arguments;
    }
    std::optional<std::string> dir;
    if (word == kDirOption) {
      if (i + 1 == words.size()) return Wrong("--dir needs a destination, e.g. --dir C:\\GAMES");
      dir = words[++i];
    } else if (word.starts_with(kDirEquals)) {
      dir = std::string(word.substr(kDirEquals.size()));
    } else {
      return Wrong("unknown argument \"" + VisibleBytes(word) + "\"");
    }
    if (arguments.dir) return Wrong("--dir given twice");
    // Typed into the box, a text it would not take whole would install
    // somewhere else than told.
    if (const auto refused = TypedTextRefused(*dir))
      return Wrong("--dir \"" + VisibleBytes(*dir) + "\" " + *refused);
    arguments.dir = std::move(dir);
  }
  return arguments;
}

std::unique_ptr<platform::InputSource> WithTypedDir(const Arguments& arguments,
                                                    std::unique_ptr<platform::InputSource> input) {
  if (!arguments.dir) return input;
  return platform::TypedAhead(*arguments.dir + '\r', std::move(input));
}
