/*
 * Builds the package under temporary names and swaps it in at the end. The pack goes first,
 * because the sizes counted while copying become the script's file entries and total. One error
 * string runs through all the steps: once it is set the later ones are skipped, so the earlier
 * package is replaced only after both parts are written and flushed.
 */
#include "vlpack/package_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "installer/script_markers.h"
#include "platform/cp437.h"
#include "vlpack/command_line.h"
#include "vlpack/pack_stream.h"
#include "vlpack/package_replacement.h"
#include "vlpack/part_files.h"
#include "vlpack/shown_text.h"

namespace fs = std::filesystem;

namespace vlpack {
namespace {

// "1 file", "2 files": the count with its noun.
std::string Counted(std::size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string Shown(const fs::path& path) { return QuotedHost(path.string()); }

// A part written whole and flushed, or the error naming the file it becomes.
bool Finish(PartFile& part, bool written, int reason, const fs::path& becomes, std::string& error) {
  // The copy already failed: its error is kept, and the part is closed without a flush.
  if (!error.empty()) {
    ::close(part.fd);
    part.fd = -1;
    return false;
  }
  // FlushAndClose leaves fd at -1 even when it fails, so the close below acts only when the
  // writing itself failed.
  if (written && FlushAndClose(part.fd, reason)) return true;
  if (part.fd >= 0) ::close(part.fd);
  part.fd = -1;
  error = Shown(becomes) + " cannot be written: " + std::strerror(reason);
  return false;
}

bool WritePack(PartFile& part, const fs::path& packPath, const SourceTree& tree, std::vector<std::int32_t>& sizes,
               std::string& error) {
  // The result can be ignored because a failure also sets error, which Finish looks at first.
  StreamPack(tree.files, part.fd, Shown(packPath), sizes, error);
  return Finish(part, true, 0, packPath, error);
}

bool WriteScript(PartFile& part, const fs::path& scriptPath, const std::string& bytes, std::string& error) {
  int reason = 0;
  const bool written = WriteAll(part.fd, bytes, reason);
  return Finish(part, written, reason, scriptPath, error);
}

bool PrepareFolder(const fs::path& folder, std::string& error) {
  std::error_code ec;
  // The outcome is judged by whether the folder exists afterwards; ec is kept apart from probe so
  // that the message still has the reason for the failed creation.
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
  const PackagePaths paths{folder, folder / kScriptFileName, folder / platform::Cp437ToUtf8(plan.dataFile)};
  std::string error;
  PartFiles parts;  // removed at the end, whatever the end
  PartFile pack;
  PartFile script;
  std::vector<std::int32_t> sizes;
  // Each step runs only if the one before succeeded, so a part may remain unclaimed.
  if (PrepareFolder(folder, error) && parts.Claim(folder, pack, error) && parts.Claim(folder, script, error))
    WritePack(pack, paths.pack, tree, sizes, error);
  std::int64_t total = 0;
  // StreamPack adds one size per file in tree order, so index i means the same file in both lists.
  for (std::size_t i = 0; error.empty() && i < sizes.size(); ++i) {
    plan.files.push_back({tree.files[i].dosPath, sizes[i]});
    total += sizes[i];
  }
  // Fits, since StreamPack refuses totals above 2147483647.
  plan.totalBytes = static_cast<std::int32_t>(total);
  if (error.empty()) WriteScript(script, paths.script, ComposeScript(plan), error);
  bool replaced = false;
  if (error.empty()) ReplacePackage(paths, script.path, pack.path, parts, error, replaced);
  // Finish resets the descriptors it closes to -1; one still open here belongs to a part whose
  // writing was never begun, as when the second claim fails.
  if (pack.fd >= 0) ::close(pack.fd);
  if (script.fd >= 0) ::close(script.fd);
  if (!error.empty()) {
    err << "vlpack: " << error << "\n";
    return kFailed;
  }
  out << "vlpack: " << Counted(plan.folders.size(), "folder") << ", " << Counted(plan.files.size(), "file") << ", "
      << Counted(static_cast<std::size_t>(total), "byte") << " into "
      << Shown(paths.script) << " and " << Shown(paths.pack) << (replaced ? ", replacing the earlier package" : "")
      << "\n";
  return kSuccess;
}

}  // namespace vlpack
