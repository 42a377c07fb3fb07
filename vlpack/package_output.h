#pragma once
// Putting a built package into its folder: the script and the pack written
// under fresh temporary names, flushed, and put in place of the earlier
// package only when both are whole (vlpack/package_replacement.h).

#include <filesystem>
#include <ostream>

#include "vlpack/script_text.h"
#include "vlpack/source_tree.h"

namespace vlpack {

// Writes the pack of the tree's files and the script of the plan (whose
// file entries and total it completes) into the folder, creating it when
// missing. Replaces an earlier vlinstal.log and pack of the same names, and
// says so; touches no other file. Gives the exit code.
int WritePackage(const std::filesystem::path& folder, const SourceTree& tree, ScriptPlan plan, std::ostream& out,
                 std::ostream& err);

}  // namespace vlpack
