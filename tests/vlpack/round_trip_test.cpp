// A package that vlpack builds passes its check and installs, through the
// real installer, into a tree identical to the source.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/vlpack/vlpack_tool.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Every folder and file below a folder, with the files' bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  // The map sorts by relative path, so two trees compare equal whatever order the file system
  // lists them in.
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    // The marker makes empty folders count in the comparison. A file holding exactly these
    // characters would look the same as a folder, so no test file should.
    tree[name] = entry.is_directory() ? "<folder>" : vlpack_test::Slurp(entry.path().string());
  }
  return tree;
}

// A linear congruential generator with a fixed seed, so each run packs the same bytes. The
// unsigned arithmetic wraps modulo 2^32 by definition, and the top byte is taken because the low
// bits of such a generator repeat after short periods.
std::string Bytes(std::size_t count) {
  std::string bytes;
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(state >> 24));
  }
  return bytes;
}

TEST(VlpackRoundTrip, TheInstalledTreeIsTheSource) {
  TempDir src, drive, io;
  // Mixed line ends and text after a 0x1A byte show up any step that treats the file as text. The
  // literal is split because the "a" of "after" would otherwise be read as part of the hex escape;
  // the "e" in the folder name below is split off for the same reason.
  src.Write("readme.txt", "line one\r\nline two\nthree\rfour\x1a" "after the end mark");
  src.Write("empty.dat", "");
  src.Write("Gr\xC3\xB6\xC3\x9F" "e/\xC3\x84pfel.txt", "\xC3\xBC");  // Größe/Äpfel.txt
  src.Write("a/b/c/deep.bin", Bytes(300000));
  src.Write("a/b/zero", "");
  src.MakeDirs("a/empty/also empty");
  src.MakeDirs("leer");
  src.Write("long/" + std::string(33, 'x'), "38 characters as a DOS path");
  // The package lies on the folder mapped as C:, beside the later DEST, because the installer is
  // started from inside it.
  const std::string package = drive / "pkg";
  const auto built = vlpack_test::Vlpack(io, {"build", src.Path(), package, "--title", "Round trip"});
  ASSERT_EQ(built.exitCode, 0) << built.err;

  const auto checked = vlpack_test::Vlpack(io, {"check", package});
  EXPECT_EQ(checked.exitCode, 0) << checked.out;
  EXPECT_EQ(checked.out, "0 errors, 0 warnings\n");

  const auto installed = vlpack_test::Install(io, "C=" + drive.Path(), package, "C:\\DEST");
  ASSERT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_NE(installed.out.find("Installation complete !"), std::string::npos) << installed.out;
  // Tree leaves out the root itself, so the names DEST and the source folder's own do not matter,
  // only what is below them.
  EXPECT_EQ(Tree(drive / "DEST"), Tree(src.Path()));
}

TEST(VlpackRoundTrip, TheUserCommandsDoWhatListSays) {
  TempDir src, drive, io;
  src.Write("readme.txt", "read me");
  drive.MakeDirs("DOCS");
  drive.Write("CFG/a.ini", "[paths]\r\n");
  // The commands file is kept in io and not in src, or it would be packed and installed as well.
  io.Write("commands.txt", "move:%installdir+readme.txt,C:\\DOCS;\naddini:C:\\CFG\\a.ini,path=%installdir;\n");
  const std::string package = drive / "pkg";
  ASSERT_EQ(vlpack_test::Vlpack(io, {"build", src.Path(), package, "--title", "T", "--user-script", io / "commands.txt"})
                .exitCode,
            0);
  // The destination must be the one typed to the installer below, so that the listed paths are
  // those the real run then touches.
  const auto listed = vlpack_test::Vlpack(io, {"list", package, "--installdir", "C:\\DEST"});
  EXPECT_NE(listed.out.find("move    \"C:\\DEST\\readme.txt\" to \"C:\\DOCS\\readme.txt\"\n"), std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("addini  \"C:\\CFG\\a.ini\" gets \"path=C:\\DEST\"\n"), std::string::npos) << listed.out;

  ASSERT_EQ(vlpack_test::Install(io, "C=" + drive.Path(), package, "C:\\DEST").exitCode, 0);
  EXPECT_FALSE(drive.Exists("DEST/readme.txt"));
  EXPECT_EQ(drive.Read("DOCS/readme.txt"), "read me");
  EXPECT_EQ(drive.Read("CFG/a.ini"), "[paths]\r\npath=C:\\DEST\r\n");
}

}  // namespace
