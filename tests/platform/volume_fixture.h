#pragma once
// A temporary folder with the files an image is made from, the image made
// from them, and helpers that walk a volume by DOS paths. Every image is
// checked to be unchanged when the test ends.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/volume.h"
#include "platform/volume_open.h"
#include "tests/support/media_images.h"
#include "tests/support/temp_dir.h"

namespace volume_test {

struct VolumeFixture : ::testing::Test {
  test_support::TempDir temp;
  std::map<std::string, std::string> digests;  // each image's digest when it was last opened

  std::string Tree() const { return temp / "tree"; }
  void File(const std::string& relative, const std::string& bytes) const { temp.Write("tree/" + relative, bytes); }

  // Opens the image, remembering its digest; fails the test when it cannot.
  std::unique_ptr<platform::Volume> Open(const std::string& image) {
    digests[image] = test_support::FileDigest(image);
    std::string error;
    auto volume = platform::OpenVolume(image, error);
    EXPECT_TRUE(volume) << error;
    return volume;
  }

  // Every image opened is as it was; a test that damages an image anew
  // between openings asks before it does.
  void ExpectUnchanged() const {
    for (const auto& [image, digest] : digests) EXPECT_EQ(test_support::FileDigest(image), digest) << image;
  }
  void TearDown() override { ExpectUnchanged(); }
};

// The entry a DOS path names ("SUB\FILE.TXT"), looked up name by name, or
// the failure as "error N".
inline std::string Lookup(platform::Volume& volume, const std::string& path, platform::VolumeEntry& out) {
  platform::VolumeNode folder = platform::Volume::kRoot;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    if (const int error = volume.Find(folder, path.substr(start, end - start), out)) return "error " + std::to_string(error);
    if (end == path.size()) return "";
    folder = out.node;
    start = end + 1;
  }
}

// A file's bytes read in small pieces, or "error N".
inline std::string ReadAll(platform::Volume& volume, const std::string& path) {
  platform::VolumeEntry entry;
  if (auto failed = Lookup(volume, path, entry); !failed.empty()) return failed;
  std::unique_ptr<platform::VolumeFile> file;
  if (const int error = volume.Open(entry.node, file)) return "error " + std::to_string(error);
  std::string bytes;
  std::uint8_t buffer[777];
  for (;;) {
    std::size_t got = 0;
    if (const int error = file->Read(bytes.size(), buffer, sizeof buffer, got)) return "error " + std::to_string(error);
    if (got == 0) return bytes;
    bytes.append(reinterpret_cast<const char*>(buffer), got);
  }
}

// A folder's names in the listing's order, or "error N" alone.
inline std::vector<std::string> Names(platform::Volume& volume, const std::string& path = "") {
  platform::VolumeNode folder = platform::Volume::kRoot;
  if (!path.empty()) {
    platform::VolumeEntry entry;
    if (auto failed = Lookup(volume, path, entry); !failed.empty()) return {failed};
    folder = entry.node;
  }
  std::vector<std::string> names;
  if (const int error = volume.List(folder, [&](const platform::VolumeEntry& e) {
        names.push_back(e.name);
        return true;
      }))
    return {"error " + std::to_string(error)};
  return names;
}

// Bytes that tell their place apart: a different pattern at every offset.
inline std::string Pattern(std::size_t size, unsigned seed = 1) {
  std::string bytes(size, '\0');
  std::uint32_t state = seed * 2654435761U + 1;
  for (auto& byte : bytes) {
    state = state * 1103515245U + 12345U;
    byte = static_cast<char>(state >> 16);
  }
  return bytes;
}

}  // namespace volume_test
