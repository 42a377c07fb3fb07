// The name tables of a run stay within their bound: past it the tables used
// least lately go, the few used last stay however large, those who kept a
// table learn from the generation that it went, and a folder whose table
// went is listed again from the host, in its real spellings.

#include "platform/name_cache.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_path.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::NameCache;

std::optional<std::string> HostOf(const NameCache::Folder& folder, const std::string& dosName) {
  bool unsure = false;
  const auto found = NameCache::Find(folder, dosName, platform::DosUpper(dosName), unsure);
  EXPECT_FALSE(unsure) << dosName;
  return found ? std::optional<std::string>(found->host) : std::nullopt;
}

TEST(NameCache, TablesUsedLeastLatelyGoPastTheBound) {
  test_support::TempDir dir;
  dir.Write("listed/Old.txt", "");
  constexpr int kNames = 300;  // a table of this many names is past the bound alone
  NameCache cache(4096);
  const auto list = [&](const std::string& path) -> NameCache::Folder& {
    return cache.List(path, open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  };
  const std::string listed = dir / "listed";
  list(listed);
  for (const char* made : {"a", "b", "c", "d"}) {
    const std::string path = dir / made;
    dir.MakeDirs(made);
    cache.MadeEmpty(path);
    for (int i = 0; i < kNames; ++i) {
      const std::string name = "File" + std::to_string(i) + ".dat";
      dir.Write(std::string(made) + "/" + name, "");
      cache.Added(*cache.Known(path), platform::DosUpper(name), name, NameCache::Kind::kFile);
    }
  }
  // The listed folder was used least lately: it went, and the made ones
  // stay, the last one written into the largest of all.
  EXPECT_EQ(cache.Known(listed), nullptr);
  for (const char* made : {"a", "b", "c", "d"}) {
    const NameCache::Folder* folder = cache.Known(dir / made);
    ASSERT_NE(folder, nullptr) << made;
    EXPECT_EQ(HostOf(*folder, "FILE7.DAT"), "File7.dat") << made;
  }
  // One more table: the least used of the others goes, and whoever kept a
  // table sees the generation move.
  const std::uint64_t generation = cache.Generation();
  EXPECT_EQ(HostOf(list(listed), "old.TXT"), "Old.txt");
  EXPECT_NE(cache.Generation(), generation);
  EXPECT_EQ(cache.Known(dir / "a"), nullptr);
  // Listed again from the host, a folder the run made answers as before.
  EXPECT_EQ(HostOf(list(dir / "a"), "file299.DAT"), "File299.dat");
  EXPECT_EQ(HostOf(*cache.Known(dir / "a"), "FILE300.DAT"), std::nullopt);
}

}  // namespace
