// vlpack build: the package for a tree, written so that the installer reads
// it back exactly.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/cp437.h"
#include "vlpack/build_findings.h"
#include "vlpack/command_line.h"
#include "vlpack/commands.h"
#include "vlpack/destination_option.h"
#include "vlpack/install_info_fields.h"
#include "vlpack/package_checks.h"
#include "vlpack/package_output.h"
#include "vlpack/script_text.h"
#include "vlpack/shown_text.h"
#include "vlpack/source_tree.h"
#include "vlpack/user_script_file.h"

namespace fs = std::filesystem;

namespace vlpack {
namespace {

// ParseBuild fills this from the arguments. The title and data file name arrive as typed, and
// Field puts their converted forms into the ScriptPlan that is written. Without userScript the
// package gets no user commands.
struct BuildRequest {
  fs::path source;
  fs::path output;
  std::string title;     // CP437
  std::string dataFile;  // CP437
  std::optional<fs::path> userScript;
  ScanOptions scan;       // --exclude and --dereference
  bool dosNames = false;  // the check after the build warns of names without an 8.3 form
};

std::string Shown(const fs::path& path) { return QuotedHost(path.string()); }

// The CP437 form of an option's text, or an error.
bool Field(const std::string& option, const std::string& utf8,
           std::optional<std::string> (*problem)(const std::string&), std::string& out, std::ostream& err) {
  // The conversion comes first because the problem function judges the converted bytes, those that
  // go into the script. Its answer is the end of a sentence, printed after the option's text as
  // the user typed it. On failure out is left as it was.
  const auto converted = platform::Utf8ToCp437(utf8);
  if (!converted) {
    err << "vlpack: --" << option << " " << QuotedHost(utf8) << " cannot be written in code page 437\n";
    return false;
  }
  if (const auto why = problem(*converted)) {
    err << "vlpack: --" << option << " " << QuotedHost(utf8) << " " << *why << "\n";
    return false;
  }
  out = *converted;
  return true;
}

// Compares whole path components, not characters: /a/src/pkg is inside /a/src, /a/src2 is not, and
// a path counts as inside itself. It never looks at the disk, so both paths must be resolved
// beforehand.
bool Inside(const fs::path& inner, const fs::path& outer) {
  const auto [end, ignored] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return end == outer.end();
}

// The folders, as absolute paths, with the output kept out of the source.
bool CheckFolders(BuildRequest& request, std::ostream& err) {
  std::error_code ec;
  if (!fs::is_directory(request.source, ec)) {
    err << "vlpack: " << Shown(request.source) << " is not a folder\n";
    return false;
  }
  // Links are resolved on both sides so that Inside compares real places; an output reached
  // through a link into the source is caught too. The output may not exist yet, which canonical
  // would refuse, hence weakly_canonical.
  request.source = fs::canonical(request.source, ec);
  request.output = fs::weakly_canonical(fs::absolute(request.output, ec), ec);
  if (ec || Inside(request.output, request.source)) {
    err << "vlpack: the output folder " << Shown(request.output) << " lies inside the source folder "
        << Shown(request.source) << "; the package would hold itself\n";
    return false;
  }
  return true;
}

// Returns kFailed so that a caller can report and leave in one statement.
int ReportAll(const std::vector<std::string>& errors, std::ostream& err) {
  for (const std::string& error : errors) err << "vlpack: " << error << "\n";
  return kFailed;
}

int ReportRefusedNames(const std::vector<std::string>& errors, std::ostream& err) {
  ReportAll(errors, err);
  err << "vlpack: " << errors.size() << (errors.size() == 1 ? " name" : " names")
      << " refused; rename them, or leave them out with --exclude PATTERN\n";
  return kFailed;
}

// The commands' errors as check will judge them, at their lines in FILE;
// their warnings come with the package's check after the build. One
// command at a time, so that a long file costs no more than its lines.
bool UserCommandsSound(const fs::path& file, const std::vector<std::string>& lines, std::ostream& err) {
  // A bad command clears this but does not end the loop, so one run reports the errors of all
  // lines.
  bool sound = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Package command;
    const common::ShortText text(lines[i]);
    const UserCommand kind = CommandOf(text);
    // Lines that hold no command are passed over without a message.
    if (kind == UserCommand::kNone) continue;
    // The package holds this one command and no entries. Its line is i + 1, so the finding is
    // reported at the 1-based line of the user's file rather than at one of the script.
    command.commands.push_back({static_cast<int>(i + 1), text, kind});
    std::vector<Finding> findings;
    CheckCommands(command, findings);
    for (const Finding& finding : findings) {
      if (!finding.error) continue;
      err << "vlpack: " << Shown(file) << ", line " << finding.line << ": error: " << finding.message << "\n";
      sound = false;
    }
  }
  return sound;
}

// The script's line where the user commands begin.
int FirstUserLine(const ScriptPlan& plan, std::size_t files) {
  // Composes the script with the real title, data file and folders, but with blank file entries
  // and no user lines: only the number of files matters for counting lines. The newline count is
  // returned as it is, not one higher, which relies on the skeleton's last line standing where the
  // first user line will go. A skeleton of 20 lines gives 20.
  ScriptPlan skeleton;
  skeleton.title = plan.title;
  skeleton.dataFile = plan.dataFile;
  skeleton.folders = plan.folders;
  skeleton.files.assign(files, {});
  const std::string text = ComposeScript(skeleton);
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The two flags are taken out first because ParseArguments is told only of options that carry a
// value; exclude is named apart from the others and is collected as a list.
bool ParseBuild(const std::vector<std::string>& args, BuildRequest& request, bool& help, std::ostream& err) {
  std::vector<std::string> rest = args;
  request.dosNames = TakeFlag(rest, "--dos-names");
  request.scan.dereference = TakeFlag(rest, "--dereference");
  Arguments parsed;
  std::string error;
  if (!ParseArguments(rest, {"title", "datafile", "user-script"}, parsed, error, {"exclude"})) {
    err << "vlpack build: " << error << "\n" << Usage("build");
    return false;
  }
  help = parsed.help;
  // Help is accepted before the folders and title are asked for, so that it works alone; the
  // caller must look at help before it uses the request.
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
  request.scan.excludes = parsed.lists["exclude"];
  return true;
}

}  // namespace

// Everything that can refuse the request runs before WritePackage, so a bad option, name or user
// command ends the build before any output is written. Bad arguments give kWrongUsage, later
// refusals kFailed.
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
  const SourceTree tree = ScanSourceTree(request.source, request.scan);
  if (!tree.errors.empty()) return ReportRefusedNames(tree.errors, err);
  // A pattern that leaves nothing out is most likely a typo.
  for (const std::string& pattern : tree.unusedExcludes)
    err << "vlpack: warning: --exclude " << QuotedHost(pattern) << " matches nothing\n";
  UserLinesOrigin origin;
  if (request.userScript) {
    UserScriptFile userScript = ReadUserScriptFile(*request.userScript);
    if (!userScript.errors.empty()) return ReportAll(userScript.errors, err);
    if (!UserCommandsSound(*request.userScript, userScript.lines, err)) return kFailed;
    plan.userLines = std::move(userScript.lines);
    origin = {Shown(*request.userScript), 0, static_cast<int>(plan.userLines.size())};
  }
  for (const TreeEntry& folder : tree.folders) plan.folders.push_back(folder.dosPath);
  // Must follow the loop above, since each folder adds to the script before the user commands, and
  // must come before the plan is moved into WritePackage.
  origin.firstLine = FirstUserLine(plan, tree.files.size());
  if (!request.scan.excludes.empty())
    out << "vlpack: --exclude left out " << tree.excluded << (tree.excluded == 1 ? " name\n" : " names\n");
  const int written = WritePackage(request.output, tree, std::move(plan), out, err);
  // The check reads the package back from the output folder, so it runs only after a successful
  // write. If it finds errors the result is kFailed, but the written files stay where they are.
  if (written == kSuccess && !ShowPackageFindings(request.output, origin, request.dosNames, err)) {
    err << "vlpack: the package is written, but its check finds errors\n";
    return kFailed;
  }
  return written;
}

}  // namespace vlpack
