// vlpack build: the package for a tree, written so that the installer reads
// it back exactly.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/cp437.h"
#include "vlpack/command_line.h"
#include "vlpack/commands.h"
#include "vlpack/install_info_fields.h"
#include "vlpack/package_checks.h"
#include "vlpack/package_output.h"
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
    err << "vlpack: the output folder \"" << request.output.string() << "\" lies inside the source folder \""
        << request.source.string() << "\"; the package would hold itself\n";
    return false;
  }
  return true;
}

int ReportAll(const std::vector<std::string>& errors, std::ostream& err) {
  for (const std::string& error : errors) err << "vlpack: " << error << "\n";
  return kFailed;
}

// The commands as check will judge them, at their lines in FILE: errors
// stop the build, warnings are shown.
bool UserCommandsSound(const fs::path& file, const std::vector<std::string>& lines, std::ostream& err) {
  Package commands;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ShortText text(lines[i]);
    if (CommandOf(text) != UserCommand::kNone) commands.commands.push_back({static_cast<int>(i + 1), text, CommandOf(text)});
  }
  std::vector<Finding> findings;
  CheckCommands(commands, findings);
  bool sound = true;
  for (const Finding& finding : findings) {
    err << "vlpack: \"" << file.string() << "\", line " << finding.line << (finding.error ? ": error: " : ": warning: ")
        << finding.message << "\n";
    sound = sound && !finding.error;
  }
  return sound;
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
    if (!UserCommandsSound(*request.userScript, userScript.lines, err)) return kFailed;
    plan.userLines = std::move(userScript.lines);
  }
  for (const TreeEntry& folder : tree.folders) plan.folders.push_back(folder.dosPath);
  return WritePackage(request.output, tree, std::move(plan), out, err);
}

}  // namespace vlpack
