#include "vlpack/command_line.h"

namespace vlpack {

bool ParseArguments(const std::vector<std::string>& args, const std::set<std::string>& valued, Arguments& out,
                    std::string& error) {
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
    const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (!arg.starts_with("--") || !valued.contains(name)) {
      error = "unknown option " + arg.substr(0, equals);
      return false;
    }
    if (out.options.contains(name)) {
      error = "--" + name + " given twice";
      return false;
    }
    if (equals != std::string::npos) {
      out.options[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      out.options[name] = args[++i];
    } else {
      error = "--" + name + " needs a value";
      return false;
    }
  }
  return true;
}

}  // namespace vlpack
