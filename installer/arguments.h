#pragma once
// The program's arguments: --help, --version, --dir TEXT (or --dir=TEXT),
// --from PATH (or --from=PATH), and nothing else. A wrong one is a usage
// error before anything is touched, and so is a TEXT that the input box
// would not take whole.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/input_source.h"

struct Arguments {
  enum class Asked { kRun, kHelp, kVersion, kWrong };
  Asked asked = Asked::kRun;
  std::optional<std::string> dir;   // typed into the input box, then Enter
  std::optional<std::string> from;  // where the run starts (behaviour 29), as given
  std::string wrong;                // the usage error's line, without the program's name
};

// The words after the program's name. --help or --version answers at once,
// whatever follows it.
Arguments ReadArguments(std::span<const char* const> words);

// The input with the keys of --dir typed ahead of it: TEXT's bytes, as the
// terminal would send them, and Enter.
std::unique_ptr<platform::InputSource> WithTypedDir(const Arguments& arguments,
                                                    std::unique_ptr<platform::InputSource> input);
