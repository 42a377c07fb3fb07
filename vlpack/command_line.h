#pragma once
// The conventional command line of vlpack's commands: positional arguments,
// options with a value ("--title TEXT" or "--title=TEXT"), --help, and "--"
// to end the options.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vlpack {

inline constexpr int kSuccess = 0;
inline constexpr int kFailed = 1;       // the build failed, or the check found errors
inline constexpr int kWrongUsage = 2;

struct Arguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // by name without the dashes
  std::map<std::string, std::vector<std::string>> lists;  // the repeatable ones, in order
  bool help = false;
};

// Fails, with a message, on an option not among the valued or repeatable
// ones, an option without its value, or a valued option given twice.
bool ParseArguments(const std::vector<std::string>& args, const std::set<std::string>& valued, Arguments& out,
                    std::string& error, const std::set<std::string>& repeatable = {});

// Removes a flag without a value (given before any "--") from the
// arguments; true when it was there.
bool TakeFlag(std::vector<std::string>& args, const std::string& flag);

}  // namespace vlpack
