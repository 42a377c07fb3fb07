// The product around the program: its manual page renders cleanly, and the
// installation puts the program and the page where they belong.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/installer_pane.h"

namespace e2e {
namespace {

using test_support::RunProgram;
using test_support::TempDir;

// Each page goes through the formatter at a fixed width of 80 columns, and the test passes only if
// man exits with 0 and prints nothing on its error stream.
TEST(Product, ManualPageRendersWithoutWarnings) {
  if (Source().empty()) GTEST_SKIP() << "VLINSTAL_SOURCE is not set (run through ctest)";
  if (RunProgram({"sh", "-c", "command -v man"}).status != 0) GTEST_SKIP() << "man is not installed";
  for (const char* page : {"vlinstal.1", "vlpack.1"}) {
    // The order of the redirections matters: stderr first takes over the captured stdout, then
    // stdout goes to /dev/null, so the output holds the warnings and not the rendered page. The
    // second "sh" fills $0, which makes the path $1.
    const auto run = RunProgram(
        {"sh", "-c", "MANWIDTH=80 man -l --warnings \"$1\" 2>&1 >/dev/null", "sh", Source() + "/docs/" + page});
    EXPECT_EQ(run.status, 0) << page;
    EXPECT_EQ(run.output, "") << "warnings from the formatter for " << page;
  }
}

TEST(Product, InstallPutsProgramInBinAndPageInManOneUnderDestdir) {
  if (Binary().empty() || Source().empty()) GTEST_SKIP() << "run through ctest";
  if (RunProgram({"sh", "-c", "command -v cmake"}).status != 0) GTEST_SKIP() << "cmake is not installed";
  TempDir stage;
  // cmake --install needs the top of a build tree, so the program must lie directly in that
  // folder.
  const std::string build = std::filesystem::path(Binary()).parent_path().string();
  // DESTDIR is put in front of the prefix: files land under the stage's opt/vl, while the paths
  // written inside them must still begin with /opt/vl.
  const auto run = RunProgram({"sh", "-c", "DESTDIR=\"$1\" cmake --install \"$2\" --prefix /opt/vl", "sh",
                               stage.Path(), build},
                              true);
  ASSERT_EQ(run.status, 0) << run.output;
  // The manual pages, the authors' guide and the record of choices name each
  // other where they are installed, not where they stand in the source tree.
  const std::string page = stage.Read("opt/vl/share/man/man1/vlpack.1");
  const std::string guide = stage.Read("opt/vl/share/doc/vlinstal/vlpack.md");
  const std::string ownPage = stage.Read("opt/vl/share/man/man1/vlinstal.1");
  // The line ends on both sides make this match a whole roff line, with the comma as an argument
  // of its own.
  EXPECT_NE(page.find("\n.IR /opt/vl/share/doc/vlinstal/vlpack.md ,\n"), std::string::npos) << page;
  for (const std::string& installed : {page, ownPage})
    EXPECT_NE(installed.find("\n.IR /opt/vl/share/doc/vlinstal/behaviour.md .\n"), std::string::npos) << installed;
  EXPECT_EQ(stage.Read("opt/vl/share/doc/vlinstal/behaviour.md"), ReadFile(Source() + "/docs/behaviour.md"));
  EXPECT_NE(guide.find("(`man vlpack`, installed as `/opt/vl/share/man/man1/vlpack.1`)"), std::string::npos);
  for (const std::string& installed : {page, guide, ownPage}) EXPECT_EQ(installed.find("IR docs/"), std::string::npos);
  // Without man only this check is left out; the installed programs are still run below.
  if (RunProgram({"sh", "-c", "command -v man"}).status == 0) {
    const auto rendered = RunProgram({"sh", "-c", "MANWIDTH=80 man -l --warnings \"$1\" 2>&1 >/dev/null", "sh",
                                      stage / "opt/vl/share/man/man1/vlpack.1"});
    EXPECT_EQ(rendered.output, "") << "warnings from the formatter for the installed vlpack.1";
  }
  const auto version = RunProgram({stage / "opt/vl/bin/vlinstal", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_FALSE(version.output.empty());
  EXPECT_EQ(RunProgram({stage / "opt/vl/bin/vlpack", "--version"}).status, 0);
}

}  // namespace
}  // namespace e2e
