#include "common/directory_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_fixture.h"

namespace {

using test_support::DriveRig;

TEST(DirectoryOps, ChangeDirFollowsTheDriveRule) {
  DriveRig rig(true);
  rig.dir.MakeDirs("SUB");
  rig.dir.MakeDirs("d/DEEP");
  struct Step {
    const char* name;
    std::uint16_t failure;
    const char* current;
  } steps[] = {
      {"", 0, "C:\\"},
      {"SUB", 0, "C:\\SUB"},
      {"q:", 15, "C:\\SUB"},           // no such drive: nothing else is done
      {"q:\\SUB", 15, "C:\\SUB"},
      {"1:", 15, "C:\\SUB"},
      {"d:", 0, "D:\\"},               // the drive alone is selected
      {"c:\\NOWHERE", 3, "C:\\SUB"},   // a drive chosen on the way stays current
      {"D:\\DEEP", 0, "D:\\DEEP"},
      {"C:\\", 0, "C:\\"},
  };
  for (const auto& step : steps) {
    ChangeDir(*rig.fs, rig.io, step.name);
    EXPECT_EQ(rig.io.Read(), step.failure) << step.name;
    EXPECT_EQ(common::CurrentDir(*rig.fs).Str(), step.current) << step.name;
  }
}

TEST(DirectoryOps, MakeDirRecordsFailuresAndCutsTo127) {
  DriveRig rig;
  MakeDir(*rig.fs, rig.io, "NEW");
  EXPECT_EQ(rig.io.Read(), 0);
  EXPECT_TRUE(rig.dir.IsDir("NEW"));
  MakeDir(*rig.fs, rig.io, "NEW");
  EXPECT_EQ(rig.io.Read(), 5);
  rig.io.code = 2;
  MakeDir(*rig.fs, rig.io, "OTHER");  // acts while a failure is pending, and keeps it
  EXPECT_EQ(rig.io.Read(), 2);
  EXPECT_TRUE(rig.dir.IsDir("OTHER"));

  const std::string longName = "C:\\" + std::string(124, 'x');
  MakeDir(*rig.fs, rig.io, common::ShortText(longName + "yyyy"));
  EXPECT_EQ(rig.io.Read(), 0);
  EXPECT_TRUE(rig.dir.IsDir(std::string(124, 'x')));
}

}  // namespace
