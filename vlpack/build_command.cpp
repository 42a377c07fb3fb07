// vlpack build: the package for a tree, written so that the installer reads
// it back exactly.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "platform/cp437.h"
#include "vlpack/command_line.h"
#include "vlpack/commands.h"
#include "vlpack/install_info_fields.h"
#include "vlpack/pack_stream.h"
#include "vlpack/script_text.h"
#include "vlpack/source_tree.h"
#include "vlpack/user_script_file.h"

namespace fs = std::filesystem;

namespace vlpack {
namespace {

struct BuildRequest {
  fs::path source;
  fs::path output;
  std::string title;     // CP437
  std::string dataFile;  // CP437
  std::optional<fs::path> userScript;
};

// The CP437 form of an option's text, or an error.
bool Field(const std::string& option, const std::string& utf8,
           std::optional<std::string> (*problem)(const std::string&), std::string& out, std::ostream& err) {
  const auto converted = platform::Utf8ToCp437(utf8);
  if (!converted) {
    err << "vlpack: --" << option << " \"" << utf8 << "\" cannot be written in code page 437\n";
    return false;
  }
  if (const auto why = problem(*converted)) {
    err << "vlpack: --" << option << " \"" << utf8 << "\" " << *why << "\n";
    return false;
  }
  out = *converted;
  return true;
}

bool Inside(const fs::path& inner, const fs::path& outer) {
  const auto [end, ignored] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return end == outer.end();
}

// The folders, as absolute paths, with the output kept out of the source.
bool CheckFolders(BuildRequest& request, std::ostream& err) {
  std::error_code ec;
  if (!fs::is_directory(request.source, ec)) {
    err << "vlpack: \"" << request.source.string() << "\" is not a folder\n";
    return false;
  }
  request.source = fs::canonical(request.source, ec);
  request.output = fs::weakly_canonical(fs::absolute(request.output, ec), ec);
  if (ec || Inside(request.output, request.source)) {
    err << "vlpack: the output folder must lie outside the source folder\n";
    return false;
  }
  return true;
}

int ReportAll(const std::vector<std::string>& errors, std::ostream& err) {
  for (const std::string& error : errors) err << "vlpack: " << error << "\n";
  return kFailed;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// Writes both files under temporary names and puts them in place only when
// both are whole, so a failed build leaves an older package as it was.
int WritePackage(const BuildRequest& request, const SourceTree& tree, ScriptPlan plan, std::ostream& out,
                 std::ostream& err) {
  std::error_code ec;
  fs::create_directories(request.output, ec);
  const fs::path packPath = request.output / platform::Cp437ToUtf8(request.dataFile);
  const fs::path scriptPath = request.output / "vlinstal.log";
  const fs::path packPart = packPath.string() + ".part";
  const fs::path scriptPart = scriptPath.string() + ".part";
  std::string error;
  std::vector<std::int32_t> sizes;
  {
    std::ofstream pack(packPart, std::ios::binary | std::ios::trunc);
    if (!pack) error = "\"" + packPart.string() + "\" cannot be written";
    if (pack && StreamPack(tree.files, pack, sizes, error)) {
      pack.close();
      if (!pack) error = "\"" + packPart.string() + "\" cannot be written";
    }
  }
  std::int64_t total = 0;
  for (std::size_t i = 0; error.empty() && i < sizes.size(); ++i) {
    plan.files.push_back({tree.files[i].dosPath, sizes[i]});
    total += sizes[i];
  }
  plan.totalBytes = static_cast<std::int32_t>(total);
  if (error.empty() && !WriteFile(scriptPart, ComposeScript(plan))) error = "\"" + scriptPart.string() + "\" cannot be written";
  if (error.empty()) fs::rename(packPart, packPath, ec);
  if (error.empty() && !ec) fs::rename(scriptPart, scriptPath, ec);
  if (error.empty() && ec) error = "the package cannot be put in place: " + ec.message();
  if (!error.empty()) {
    fs::remove(packPart, ec);
    fs::remove(scriptPart, ec);
    err << "vlpack: " << error << "\n";
    return kFailed;
  }
  out << "vlpack: " << plan.folders.size() << " folders, " << plan.files.size() << " files, " << total
      << " bytes into \"" << scriptPath.string() << "\" and \"" << packPath.string() << "\"\n";
  return kSuccess;
}

bool ParseBuild(const std::vector<std::string>& args, BuildRequest& request, bool& help, std::ostream& err) {
  Arguments parsed;
  std::string error;
  if (!ParseArguments(args, {"title", "datafile", "user-script"}, parsed, error)) {
    err << "vlpack build: " << error << "\n" << Usage("build");
    return false;
  }
  help = parsed.help;
  if (help) return true;
  if (parsed.positional.size() != 2 || !parsed.options.contains("title")) {
    err << "vlpack build: needs SOURCE_DIR, OUTPUT_DIR and --title\n" << Usage("build");
    return false;
  }
  request.source = parsed.positional[0];
  request.output = parsed.positional[1];
  request.title = parsed.options["title"];
  request.dataFile = parsed.options.contains("datafile") ? parsed.options["datafile"] : "setup.pak";
  if (parsed.options.contains("user-script")) request.userScript = parsed.options["user-script"];
  return true;
}

}  // namespace

int BuildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  BuildRequest request;
  bool help = false;
  if (!ParseBuild(args, request, help, err)) return kWrongUsage;
  if (help) {
    out << Usage("build");
    return kSuccess;
  }
  ScriptPlan plan;
  if (!Field("title", request.title, TitleProblem, plan.title, err) ||
      !Field("datafile", request.dataFile, DataFileProblem, plan.dataFile, err))
    return kFailed;
  request.dataFile = plan.dataFile;
  if (!CheckFolders(request, err)) return kFailed;
  const SourceTree tree = ScanSourceTree(request.source);
  if (!tree.errors.empty()) return ReportAll(tree.errors, err);
  if (request.userScript) {
    UserScriptFile userScript = ReadUserScriptFile(*request.userScript);
    if (!userScript.errors.empty()) return ReportAll(userScript.errors, err);
    plan.userLines = std::move(userScript.lines);
  }
  for (const TreeEntry& folder : tree.folders) plan.folders.push_back(folder.dosPath);
  return WritePackage(request, tree, std::move(plan), out, err);
}

}  // namespace vlpack
