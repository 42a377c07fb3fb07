#pragma once
// The installation script that vlpack writes: CP437 text with CR LF ends.

#include <cstdint>
#include <string>
#include <vector>

namespace vlpack {

struct ScriptPlan {
  std::string title;      // CP437
  std::string dataFile;   // CP437
  std::vector<std::string> folders;
  struct File {
    std::string name;
    std::int32_t size = 0;
  };
  std::vector<File> files;
  std::vector<std::string> userLines;
  std::int32_t totalBytes = 0;
};

// The title goes first so that the datafile= and totalbytes= lines that
// follow it win over any key its text happens to hold.
std::string ComposeScript(const ScriptPlan& plan);

}  // namespace vlpack
