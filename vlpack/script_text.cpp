#include "vlpack/script_text.h"

namespace vlpack {
namespace {

void Line(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}

}  // namespace

std::string ComposeScript(const ScriptPlan& plan) {
  std::string out;
  Line(out, "[install info]");
  Line(out, "installtitle=" + plan.title);
  Line(out, "datafile=" + plan.dataFile);
  Line(out, "totalbytes=" + std::to_string(plan.totalBytes));
  Line(out, "[install info end]");
  Line(out, "[installscript]");
  for (const std::string& folder : plan.folders) {
    Line(out, "create dir");
    Line(out, folder);
  }
  for (const ScriptPlan::File& file : plan.files) {
    Line(out, file.name);
    Line(out, std::to_string(file.size));
  }
  Line(out, "[installscript end]");
  Line(out, "[userscript begin]");
  for (const std::string& line : plan.userLines) Line(out, line);
  Line(out, "[userscript end]");
  return out;
}

}  // namespace vlpack
