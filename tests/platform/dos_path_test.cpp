/*
 * Tests the text side of DOS paths, with no disk involved. ParseDosPath joins a path with the
 * current directories into a drive number (0 is A:), a list of names and a device, or refuses it;
 * DosUpper gives the form in which names are compared; DosPathPieces, FolderPart and LastPiece cut
 * a path at its separators without resolving anything.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

namespace {

using platform::Device;
using platform::DosError;
using platform::DosPath;
namespace dos = platform::dos;

std::string Joined(const std::vector<std::string_view>& names) {
  std::string text;
  // Text still empty marks the first name, which gets no backslash before it.
  for (const auto name : names) text += (text.empty() ? "" : "\\") + std::string(name);
  return text;
}

TEST(DosPath, TakesPathsApartAsDosDoes) {
  platform::CurrentDirs dirs;
  // Index 2 is C:, the current drive in the calls below, and index 3 is D:. A path without a
  // leading separator starts from its drive's entry, so "..\f" drops Deep and gives SUB\f, and
  // further ".." steps stop at the root.
  dirs[2] = {"SUB", "Deep"};
  dirs[3] = {"dd"};
  const struct {
    const char* text;
    int drive;
    const char* names;
  } cases[] = {
      {"a.txt", 2, "SUB\\Deep\\a.txt"},
      {"\\x\\y", 2, "x\\y"},
      {"/x/y", 2, "x\\y"},
      {"..\\f", 2, "SUB\\f"},
      {"..\\..\\..\\..\\f", 2, "f"},
      {"C:\\..\\..\\x", 2, "x"},
      {"d:y", 3, "dd\\y"},
      {"D:", 3, "dd"},
      {"e:\\", 4, ""},
      {"C:/a//b/", 2, "a\\b"},
      {".\\.\\a\\.", 2, "SUB\\Deep\\a"},
      {"\\a\\b\\..\\c", 2, "a\\c"},
      {"", 2, "SUB\\Deep"},
      {"\x9A" "ber", 2, "SUB\\Deep\\\x9A" "ber"},
  };
  for (const auto& row : cases) {
    DosPath path;
    ASSERT_EQ(platform::ParseDosPath(row.text, 2, dirs, path), dos::kOk) << row.text;
    EXPECT_EQ(path.drive, row.drive) << row.text;
    EXPECT_EQ(Joined(path.names), row.names) << row.text;
    EXPECT_EQ(path.device, Device::kNone) << row.text;
  }
}

// A colon is accepted after a single drive letter at the start; a digit before it, a second colon
// or one after an ordinary name refuses the whole path.
TEST(DosPath, RefusesControlBytesWildcardsAndStrayColons) {
  const platform::CurrentDirs dirs;
  for (const char* text : {"a*b", "a?b", "a<b", "a>b", "a|b", "a\"b", "a\001b", "a\tb", "ab:c", "c:\\a:b",
                           "x.txt:", "1:\\x", ":", "C:\\sub\\a\x1f"}) {
    DosPath path;
    EXPECT_EQ(platform::ParseDosPath(text, 2, dirs, path), dos::kPathNotFound) << text;
  }
  DosPath path;
  // The length is given because a plain literal would end at the zero byte and pass as "a".
  EXPECT_EQ(platform::ParseDosPath(std::string_view("a\0b", 3), 2, dirs, path), dos::kPathNotFound);
}

// The last name decides, compared without case, extension or closing colon. COM runs from 1 to 4
// and LPT from 1 to 3, so COM5 and LPT4 are ordinary files, and in NUL\x the name before the
// separator is just a folder.
TEST(DosPath, NamesDevicesInAnyFolderCaseAndExtension) {
  const platform::CurrentDirs dirs;
  const struct {
    const char* text;
    Device device;
  } cases[] = {
      {"NUL", Device::kNul},        {"nul.txt", Device::kNul},     {"NUL:", Device::kNul},
      {"c:\\sub\\Con", Device::kCon}, {"aux.log", Device::kAux},     {"prn:", Device::kPrn},
      {"Com1", Device::kCom},       {"COM4.DAT", Device::kCom},    {"lpt3", Device::kLpt},
      {"COM0", Device::kNone},      {"COM5", Device::kNone},       {"LPT4", Device::kNone},
      {"CONFIG.SYS", Device::kNone}, {"NULL", Device::kNone},      {"NUL\\x", Device::kNone},
      {"..", Device::kNone},
  };
  for (const auto& row : cases) {
    DosPath path;
    EXPECT_EQ(platform::ParseDosPath(row.text, 2, dirs, path), dos::kOk) << row.text;
    EXPECT_EQ(path.device, row.device) << row.text;
  }
}

// Names are compared upper-cased as DOS does for code page 437: the ASCII
// letters and the accented small letters that have a capital of their own.
TEST(DosPath, UpperCaseOfCodePage437) {
  const std::string small = "az\x81\x84\x94\x82\x86\x91\x87\xA4";  // ü ä ö é å æ ç ñ
  const std::string capital = "AZ\x9A\x8E\x99\x90\x8F\x92\x80\xA5";
  EXPECT_EQ(platform::DosUpper(small), capital);
  // Capitals map to themselves, so upper-casing a name twice changes nothing.
  EXPECT_EQ(platform::DosUpper(capital), capital);
  // Letters without a capital in the code page, and everything else, stay.
  const std::string others = "\xE1\x83\xA0\x98{`~@[0_";  // ß â á ÿ
  EXPECT_EQ(platform::DosUpper(others), others);
}

// The pieces every path is taken apart into, for the installer and the
// package tool alike: each separator ends one, and a name is a piece that
// is not empty, "." or "..".
TEST(DosPath, PiecesBetweenSeparators) {
  const struct {
    const char* text;
    const char* pieces;  // joined by |
    const char* names;
    bool refused;
    const char* folder;
    const char* last;
  } cases[] = {
      {"", "", "", false, "", ""},
      {"a", "a", "a", false, "", "a"},
      {"C:\\APP\\bin\\", "C:|APP|bin|", "C:|APP|bin", true, "C:\\APP\\bin", ""},
      {"\\a/./..//b", "|a|.|..||b", "a|b", false, "\\a/./../", "b"},
      {"x\\a*b\\y", "x|a*b|y", "x|a*b|y", true, "x\\a*b", "y"},
      {"/top", "|top", "top", false, "", "top"},
  };
  for (const auto& c : cases) {
    std::string pieces, names;
    std::string_view piece;
    platform::DosPathPieces all(c.text);
    // The flag marks the first piece because that piece may be empty: "/top" has to give "|top",
    // with the bar kept.
    for (bool first = true; all.Next(piece); first = false) pieces += (first ? "" : "|") + std::string(piece);
    platform::DosPathPieces named(c.text);
    for (bool first = true; named.NextName(piece); first = false) names += (first ? "" : "|") + std::string(piece);
    EXPECT_EQ(pieces, c.pieces) << c.text;
    EXPECT_EQ(names, c.names) << c.text;
    // Asked after the loop has read the path to its end. Drive colons count as refused here, as in
    // C:\APP\bin\, since the pieces know nothing of drives.
    EXPECT_EQ(all.MetRefused(), c.refused) << c.text;
    // The folder is the text before the last separator, unchanged, dots and doubled separators
    // included; "/top" therefore gives an empty folder.
    EXPECT_EQ(platform::FolderPart(c.text), c.folder) << c.text;
    EXPECT_EQ(platform::LastPiece(c.text), c.last) << c.text;
  }
}

}  // namespace
