#pragma once
// Putting a new package in place of an earlier one so that a failure or a
// crash at any point leaves the old package, the new one, or a folder that
// the installer refuses ("Log-file not found !"), never a script beside a
// pack that is not its own.
//
// The invariant: vlinstal.log stands in the folder only beside the pack it
// was written with. The installer finds both names in any case, so every
// spelling of them there (VLINSTAL.LOG and SETUP.PAK of a DOS copy) is the
// earlier package's. So the earlier scripts go first (moved aside), then
// the earlier packs (moved aside) and the new pack comes in, and the new
// script comes last; each rename is flushed to the disk before the next,
// and both new files were flushed before the first. A failure undoes the
// steps in the reverse order, the earlier scripts last, so the undoing
// keeps the invariant too; what cannot be put back stays under its
// temporary name and the message says where.

#include <filesystem>
#include <string>

#include "vlpack/part_files.h"

namespace vlpack {

struct PackagePaths {
  std::filesystem::path folder;
  std::filesystem::path script;  // folder/vlinstal.log
  std::filesystem::path pack;    // folder/the data file
};

// newScript and newPack are complete parts of the folder, flushed and
// closed. Gives false with the reason when the earlier package was kept;
// replaced tells whether there was an earlier one.
bool ReplacePackage(const PackagePaths& paths, const std::filesystem::path& newScript,
                    const std::filesystem::path& newPack, PartFiles& parts, std::string& error, bool& replaced);

}  // namespace vlpack
