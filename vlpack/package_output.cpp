#include "vlpack/package_output.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "platform/cp437.h"
#include "vlpack/command_line.h"
#include "vlpack/pack_stream.h"

namespace fs = std::filesystem;

namespace vlpack {
namespace {

// A name in the folder that no file holds yet, claimed by creating it
// exclusively, so that a file of the author's is never emptied or removed.
bool ClaimTemporary(const fs::path& folder, fs::path& claimed) {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path name = folder / (".vlpack-" + std::to_string(random() % 1000000000) + ".part");
    if (std::FILE* file = std::fopen(name.c_str(), "wbx")) {
      std::fclose(file);
      claimed = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

std::string Shown(const fs::path& path) { return "\"" + path.string() + "\""; }

bool WriteScript(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

bool WritePack(const fs::path& path, const SourceTree& tree, std::vector<std::int32_t>& sizes, std::string& error) {
  std::ofstream pack(path, std::ios::binary | std::ios::trunc);
  if (pack && StreamPack(tree.files, pack, sizes, error)) pack.close();
  if (error.empty() && !pack) error = "the pack cannot be written in " + Shown(path.parent_path());
  return error.empty();
}

bool PrepareFolder(const fs::path& folder, std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::error_code probe;
  if (fs::is_directory(folder, probe)) return true;
  error = fs::exists(folder, probe) ? Shown(folder) + " is not a folder"
                                    : Shown(folder) + " cannot be made: " + ec.message();
  return false;
}

}  // namespace

int WritePackage(const fs::path& folder, const SourceTree& tree, ScriptPlan plan, std::ostream& out,
                 std::ostream& err) {
  const fs::path packPath = folder / platform::Cp437ToUtf8(plan.dataFile);
  const fs::path scriptPath = folder / "vlinstal.log";
  std::string error;
  fs::path packPart;
  fs::path scriptPart;
  std::vector<std::int32_t> sizes;
  if (PrepareFolder(folder, error) && !(ClaimTemporary(folder, packPart) && ClaimTemporary(folder, scriptPart)))
    error = "no temporary file can be made in " + Shown(folder);
  if (error.empty()) WritePack(packPart, tree, sizes, error);
  std::int64_t total = 0;
  for (std::size_t i = 0; error.empty() && i < sizes.size(); ++i) {
    plan.files.push_back({tree.files[i].dosPath, sizes[i]});
    total += sizes[i];
  }
  plan.totalBytes = static_cast<std::int32_t>(total);
  if (error.empty() && !WriteScript(scriptPart, ComposeScript(plan))) error = "the script cannot be written in " + Shown(folder);
  std::error_code ec;
  const bool replaced = fs::exists(scriptPath, ec) || fs::exists(packPath, ec);
  if (error.empty()) fs::rename(packPart, packPath, ec);
  if (error.empty() && !ec) fs::rename(scriptPart, scriptPath, ec);
  if (error.empty() && ec) error = "the package cannot be put in place: " + ec.message();
  if (!error.empty()) {
    if (!packPart.empty()) fs::remove(packPart, ec);
    if (!scriptPart.empty()) fs::remove(scriptPart, ec);
    err << "vlpack: " << error << "\n";
    return kFailed;
  }
  out << "vlpack: " << plan.folders.size() << " folders, " << plan.files.size() << " files, " << total << " bytes into "
      << Shown(scriptPath) << " and " << Shown(packPath) << (replaced ? ", replacing the earlier package" : "") << "\n";
  return kSuccess;
}

}  // namespace vlpack
