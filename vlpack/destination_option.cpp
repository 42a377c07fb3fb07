/*
 * Asks the input box's own TypedTextRefused and turns a refusal into an option message; empty
 * means accepted.
 */
#include "vlpack/destination_option.h"

#include "screen/input_box.h"
#include "vlpack/shown_text.h"

namespace vlpack {

std::string InstallDirProblem(const std::string& typed) {
  const auto refused = TypedTextRefused(typed);
  return refused ? "--installdir " + QuotedHost(typed) + " " + *refused : std::string();
}

}  // namespace vlpack
