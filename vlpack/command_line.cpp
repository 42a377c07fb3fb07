/*
 * Sorts command-line words into positionals, single options and repeatable lists in one pass,
 * stopping with a message at the first fault; what was read before it stays in out. TakeFlag has
 * to lift valueless flags out first, because ParseArguments knows no flag but help and calls
 * others unknown.
 */
#include "vlpack/command_line.h"

#include <algorithm>
#include <utility>

#include "vlpack/shown_text.h"

namespace vlpack {

bool ParseArguments(const std::vector<std::string>& args, const std::set<std::string>& valued, Arguments& out,
                    std::string& error, const std::set<std::string>& repeatable) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      out.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // For "--title=A" the equals sign is at 7, so five characters from position 2 give "title".
    const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const bool repeated = repeatable.contains(name);
    if (!arg.starts_with("--") || !(valued.contains(name) || repeated)) {
      error = "unknown option " + VisibleHost(arg.substr(0, equals));
      return false;
    }
    if (!repeated && out.options.contains(name)) {
      error = "--" + VisibleHost(name) + " given twice";
      return false;
    }
    if (equals == std::string::npos && i + 1 >= args.size()) {
      error = "--" + VisibleHost(name) + " needs a value";
      return false;
    }
    // The next word is taken as the value even if it begins with a dash, and ++i keeps the loop
    // from reading it again.
    std::string value = equals != std::string::npos ? arg.substr(equals + 1) : args[++i];
    if (repeated) out.lists[name].push_back(std::move(value));
    else out.options[name] = std::move(value);
  }
  return true;
}

bool TakeFlag(std::vector<std::string>& args, const std::string& flag) {
  const auto end = std::find(args.begin(), args.end(), "--");
  // The search ends at "--": past it the same word is a positional.
  const auto found = std::find(args.begin(), end, flag);
  if (found == end) return false;
  args.erase(found);
  return true;
}

}  // namespace vlpack
