#pragma once
// Drives C: and D: on two folders of a temporary folder, with a third folder
// beside them that no drive maps, and small helpers to read and write whole
// files through the DOS file system.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/dos_fs.h"
#include "platform/host_folder_drive.h"
#include "platform/recording_drive.h"
#include "tests/support/temp_dir.h"

namespace dos_fs_test {

namespace dos = platform::dos;

struct Drives {
  test_support::TempDir temp;
  std::unique_ptr<platform::DosFs> fs;

  explicit Drives(const std::string& cwd = "c") {
    temp.MakeDirs("c");
    temp.MakeDirs("d");
    temp.MakeDirs("outside");
    temp.MakeDirs(cwd);
  }
  // Starts the file system; call after the files of the test are in place.
  platform::DosFs& Fs(const std::string& cwd = "c") {
    std::string error;
    fs = platform::DosFs::Start(Table(), temp / cwd, error);
    EXPECT_TRUE(fs) << error;
    return *fs;
  }
  // The same over recordings of the drives: nothing reaches the folders.
  platform::DosFs& Recorded(const std::string& cwd = "c") {
    std::string error;
    const auto drives = platform::HostFolderDrives(Table(), error);
    EXPECT_TRUE(drives) << error;
    auto start = platform::DosFs::StartOnHost(Table(), temp / cwd, error);
    EXPECT_TRUE(start) << error;
    fs = platform::DosFs::Over(platform::Recordings(*drives), std::move(*start));
    return *fs;
  }
  platform::DriveTable Table() const {
    std::string error;
    const auto table = platform::DriveTable::Parse(("C=" + temp / "c" + ";D=" + temp / "d").c_str(), temp.Path(), error);
    EXPECT_TRUE(table) << error;
    return table.value_or(platform::DriveTable{});
  }
};

// The whole file, or the failure code as "error N".
inline std::string ReadAll(platform::DosFs& fs, std::string_view name) {
  platform::DosHandle file;
  if (const auto error = fs.OpenRead(name, file)) return "error " + std::to_string(error);
  std::string bytes;
  std::uint8_t buffer[7];  // small, so that reads take several turns
  for (std::size_t got = 1; got > 0;) {
    EXPECT_EQ(fs.Read(file, buffer, sizeof buffer, got), dos::kOk);
    bytes.append(reinterpret_cast<const char*>(buffer), got);
  }
  EXPECT_EQ(fs.Close(file), dos::kOk);
  return bytes;
}

inline platform::DosError WriteAll(platform::DosFs& fs, std::string_view name, const std::string& bytes,
                                   bool append = false) {
  platform::DosHandle file;
  if (const auto error = append ? fs.OpenAppend(name, file) : fs.Create(name, file)) return error;
  const auto error = fs.Write(file, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(fs.Close(file), dos::kOk);
  return error;
}

}  // namespace dos_fs_test
