// A destination with an umlaut, typed in a real terminal: the host keeps the
// names in UTF-8, while the text the installer writes into a file (the
// appended ini line) keeps the destination in code page 437, as typed.

#include <gtest/gtest.h>

#include "tests/e2e/installer_pane.h"

namespace e2e {
namespace {

TEST(TypedDestination, UmlautIsUtf8OnTheDiskAndCodePage437InTheIniLine) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({});
  ASSERT_TRUE(pane.StartAndGo()) << pane.Tmux().Error();
  ASSERT_TRUE(pane.Tmux().WaitForText("Please enter directory")) << pane.Tmux().CaptureText();
  pane.Tmux().SendText("C:\\M\xC3\xBC");  // ü in UTF-8
  pane.Tmux().SendKeys({"Left"});
  pane.Tmux().SendText("ll");
  pane.Tmux().SendKeys({"Enter"});
  ASSERT_EQ(pane.WaitForExit(), 0) << pane.Tmux().CaptureText();

  const auto& dir = pane.Dir();
  const std::string pack = ReadFile(Source() + "/examples/setup.pak");
  EXPECT_TRUE(dir.IsDir("c/M\xC3\xBCll")) << pane.DriveListing();
  EXPECT_EQ(dir.Read("c/M\xC3\xBCll/bin/tool.exe"), pack.substr(0, 10240));
  // The appended line holds the destination in code page 437, as typed.
  EXPECT_EQ(dir.Read("c/config/setup.ini"), "[setup]\r\nlanguage=en\r\npath=C:\\M\x81ll\r\n");
}

}  // namespace
}  // namespace e2e
