#pragma once
// What the title and the pack's name may hold, so that the install-info
// lines vlpack writes read back as written: a "#" would make the line a
// comment, "[install info end]" would end the section early, and a key
// inside the pack's name would set that key too.

#include <optional>
#include <string>

namespace vlpack {

// Both take CP437 text and give why it cannot stand in the script.
std::optional<std::string> TitleProblem(const std::string& title);
std::optional<std::string> DataFileProblem(const std::string& name);

}  // namespace vlpack
