/*
 * Looks names up through listings kept per folder, so that repeated lookups need not list a folder
 * again.
 */
#include "platform/volume.h"

#include <cerrno>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/name_rule.h"

namespace platform {
namespace {

constexpr auto kHostOf = [](const auto& spelling) -> const std::string& { return spelling.host; };

}  // namespace

const Volume::Names& Volume::NamesOf(VolumeNode folder) {
  if (const auto it = kept_.find(folder); it != kept_.end()) return it->second;
  Names names;
  // A listing's error is kept with its names, so later lookups repeat it until the cache is
  // emptied.
  names.error = List(folder, [&](const VolumeEntry& entry) {
    auto& spellings = names.byUpper[DosUpper(entry.name)];
    std::string host = Cp437ToUtf8(entry.name);
    const auto at = SpellingPlace(spellings, host, kHostOf);
    spellings.insert(at, Spelling{std::move(host), entry});
    ++names.count;
    return true;
  });
  // With 30000 names kept, a folder of 5000 would pass 32768, so all the others go and it alone
  // stays. References returned earlier die here, which is why Find copies the entry out.
  if (keptNames_ + names.count > kKeptNames) {
    kept_.clear();
    keptNames_ = 0;
  }
  keptNames_ += names.count;
  return kept_.try_emplace(folder, std::move(names)).first->second;
}

int Volume::Find(VolumeNode folder, std::string_view name, VolumeEntry& out) {
  const Names& names = NamesOf(folder);
  if (names.error != 0) return names.error;
  const auto it = names.byUpper.find(DosUpper(name));
  if (it == names.byUpper.end()) return ENOENT;
  out = SpellingFound(it->second, Cp437ToUtf8(name), kHostOf)->entry;
  return 0;
}

}  // namespace platform
