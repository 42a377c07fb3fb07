// vlpack check against the installer on the table of broken packages: a
// whole real run of each package (the destination typed as check types it)
// stops with a failure message exactly when check gives the error that says
// where it stops (fuzz/check_property.h); the whole-run fuzz target holds
// every run it makes to the same property.

#include <gtest/gtest.h>

#include <string>

#include "fuzz/check_property.h"
#include "installer/run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_builder.h"
#include "tests/vlpack/broken_packages.h"
#include "vlpack/package_checks.h"

namespace {

using test_support::TempDir;
using vlpack_test::Broken;

class CheckAgainstTheInstaller : public testing::TestWithParam<Broken> {};

TEST_P(CheckAgainstTheInstaller, ReportsAnErrorThatStopsExactlyWhenTheRunFails) {
  TempDir package;
  if (!GetParam().script.empty()) package.Write("vlinstal.log", GetParam().script);
  package.Write("p.pak", GetParam().pack);
  const vlpack::Package dry = vlpack::ReadPackage(package.Path(), "C:\\APP");

  std::string error;
  auto machine = test_support::MachineBuilder(package.Path()).Keys("C:\\APP\r").Start(error);
  ASSERT_TRUE(machine) << error;
  vlfuzz::StopMessage stop;
  const int exitCode = RunInstaller(*machine, &stop);
  EXPECT_EQ(vlfuzz::CheckAgreesWithRun(dry, exitCode, stop.Message()), "");
  // And the check's own verdict, as the command gives it.
  const auto findings = vlpack::FindingsOf(dry, {});
  const bool anyError = std::any_of(findings.begin(), findings.end(), [](const vlpack::Finding& f) { return f.error; });
  EXPECT_EQ(anyError, GetParam().exitCode == 1);
}

INSTANTIATE_TEST_SUITE_P(Packages, CheckAgainstTheInstaller, testing::ValuesIn(vlpack_test::BrokenPackages()),
                         [](const testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

}  // namespace
