/*
 * Turns the command line into one Arguments value in a single pass from left to right, then puts
 * the --dir text in front of the run's input. The first word that settles the matter ends the
 * pass, be it a help or version request or an error. WithTypedDir works on the result, so the
 * directory reaches the input box as keystrokes.
 */
#include "installer/arguments.h"

#include <string_view>

#include "installer/visible_bytes.h"
#include "platform/typed_ahead.h"
#include "screen/input_box.h"

namespace {

constexpr std::string_view kDirOption = "--dir";
constexpr std::string_view kFromOption = "--from";

// Starts from a fresh Arguments, so options read before the error are not in the answer.
Arguments Wrong(std::string line) {
  Arguments wrong;
  wrong.asked = Arguments::Asked::kWrong;
  wrong.wrong = std::move(line) + " (vlinstal --help shows the usage)";
  return wrong;
}

// Whether words[i] is the option, as "NAME VALUE" (the next word is taken)
// or "NAME=VALUE"; value stays empty when the next word is not there.
bool IsOption(std::span<const char* const> words, std::size_t& i, std::string_view name,
              std::optional<std::string>& value) {
  const std::string_view word = words[i];
  if (word == name) {
    // Moving i here keeps the caller's loop from reading the value as an option: "--dir --help"
    // gives the directory text "--help".
    if (i + 1 < words.size()) value = words[++i];
    return true;
  }
  // The '=' must follow the name directly, so "--dirs=X" is no --dir and ends as an unknown
  // argument.
  if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == '=') {
    value = std::string(word.substr(name.size() + 1));
    return true;
  }
  return false;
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
    std::optional<std::string> value;
    if (IsOption(words, i, kDirOption, value)) {
      if (!value) return Wrong("--dir needs a destination, e.g. --dir C:\\GAMES");
      if (arguments.dir) return Wrong("--dir given twice");
      // Typed into the box, a text it would not take whole would install
      // somewhere else than told.
      if (const auto refused = TypedTextRefused(*value))
        return Wrong("--dir \"" + VisibleBytes(*value) + "\" " + *refused);
      arguments.dir = std::move(value);
    } else if (IsOption(words, i, kFromOption, value)) {
      // "--from=" yields an empty value rather than none, so both are tested.
      if (!value || value->empty())
        return Wrong("--from needs the package's place, e.g. --from A: or --from ~/floppies/disk1.img");
      if (arguments.from) return Wrong("--from given twice");
      arguments.from = std::move(value);
    } else {
      return Wrong("unknown argument \"" + VisibleBytes(word) + "\"");
    }
  }
  return arguments;
}

std::unique_ptr<platform::InputSource> WithTypedDir(const Arguments& arguments,
                                                    std::unique_ptr<platform::InputSource> input) {
  // Without --dir the caller's input goes back unwrapped.
  if (!arguments.dir) return input;
  return platform::TypedAhead(*arguments.dir + '\r', std::move(input));
}
