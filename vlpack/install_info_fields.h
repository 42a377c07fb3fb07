#pragma once
// What the title and the pack's name may hold, so that the install-info
// lines vlpack writes read back as written. The installer looks at each
// line of the section for what it contains, anywhere in the line: a "#"
// makes it a comment, "datafile=", "installtitle=" and "totalbytes=" each
// set their key from the text after the line's first "=", and a line holding
// "[install info end]" ends the section. A title or name holding any of them,
// or another section marker, is refused.

#include <optional>
#include <string>

namespace vlpack {

// Both take CP437 text and give why it cannot stand in the script.
std::optional<std::string> TitleProblem(const std::string& title);
std::optional<std::string> DataFileProblem(const std::string& name);

}  // namespace vlpack
