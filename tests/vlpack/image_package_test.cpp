// vlpack check and list of a package inside an image or archive: read
// through the installer's own drives, their verdict and listing are those of
// the same package in a folder.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/media_images.h"
#include "tests/support/media_package.h"
#include "tests/support/temp_dir.h"
#include "tests/vlpack/vlpack_tool.h"

namespace {

using test_support::MediumKind;
using test_support::TempDir;

class PackageOnMedium : public ::testing::TestWithParam<MediumKind> {};

TEST_P(PackageOnMedium, IsCheckedAndListedAsInAFolder) {
  const MediumKind& kind = GetParam();
  if (const std::string missing = test_support::MissingTool(kind.tools); !missing.empty())
    GTEST_SKIP() << missing << " is missing (scripts/ensure-deps test)";
  TempDir temp;
  TempDir io;
  test_support::WriteMediaPackage(temp / "pkg");
  // A verdict with something in it: an entry the installer cannot create
  // and a move whose target is not there.
  temp.Write("pkg/vlinstal.log", test_support::CompleteScript({"installtitle=On Media", "datafile=setup.pak"},
                                                              {"bin\\tool.exe", "200000", "bad|name", "1"},
                                                              {"move:%installdir+bin\\tool.exe,c:\\docs;"}));
  const std::string image = temp / kind.file;
  ASSERT_EQ(kind.make(image, temp / "pkg"), "");
  const std::string digest = test_support::FileDigest(image);
  const struct {
    std::initializer_list<std::string> folder;
    std::initializer_list<std::string> onImage;
  } commands[] = {
      {{"check", temp / "pkg"}, {"check", image}},
      {{"check", temp / "pkg", "--installdir", "D:\\PROG", "--dos-names"},
       {"check", image, "--installdir", "D:\\PROG", "--dos-names"}},
      {{"list", temp / "pkg"}, {"list", image}},
      {{"list", temp / "pkg", "--installdir=E:\\"}, {"list", image, "--installdir=E:\\"}},
  };
  for (const auto& command : commands) {
    const auto fromFolder = vlpack_test::Vlpack(io, command.folder);
    const auto fromImage = vlpack_test::Vlpack(io, command.onImage);
    EXPECT_EQ(fromImage.exitCode, fromFolder.exitCode) << *command.folder.begin() << "\n" << fromImage.err;
    EXPECT_EQ(fromImage.out, fromFolder.out) << *command.folder.begin();
    EXPECT_EQ(fromImage.err, fromFolder.err) << *command.folder.begin();
    EXPECT_NE(fromFolder.out, "");
  }
  EXPECT_EQ(test_support::FileDigest(image), digest);
}

INSTANTIATE_TEST_SUITE_P(Media, PackageOnMedium, ::testing::ValuesIn(test_support::MediumKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

// What no drive reads is said as such, with the file's name.
TEST(PackageOnMedium, AnUnreadableImageIsSaid) {
  TempDir temp;
  TempDir io;
  temp.Write("junk.img", std::string(70000, '\x5A'));
  const auto check = vlpack_test::Vlpack(io, {"check", temp / "junk.img"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find("the package cannot be read: drive C: " + temp / "junk.img" + ": not an ISO 9660 image"),
            std::string::npos)
      << check.out;
  const auto list = vlpack_test::Vlpack(io, {"list", temp / "junk.img"});
  EXPECT_EQ(list.exitCode, 1);
  EXPECT_NE(list.err.find("the package cannot be read: drive C: " + temp / "junk.img"), std::string::npos) << list.err;
  const auto device = vlpack_test::Vlpack(io, {"check", "/dev/null"});
  EXPECT_EQ(device.exitCode, 1);
  EXPECT_NE(device.err.find("neither a folder nor an image or archive"), std::string::npos) << device.err;
}

}  // namespace
