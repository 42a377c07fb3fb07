#include "platform/volume.h"

#include <algorithm>
#include <cerrno>

#include "platform/dos_path.h"

namespace platform {

const Volume::Names& Volume::NamesOf(VolumeNode folder) {
  if (const auto it = kept_.find(folder); it != kept_.end()) return it->second;
  Names names;
  names.error = List(folder, [&](const VolumeEntry& entry) {
    auto& spellings = names.byUpper[DosUpper(entry.name)];
    const auto at = std::upper_bound(spellings.begin(), spellings.end(), entry.name,
                                     [](const std::string& name, const VolumeEntry& kept) { return name < kept.name; });
    spellings.insert(at, entry);
    ++names.count;
    return true;
  });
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
  const auto& spellings = it->second;
  const auto exact = std::find_if(spellings.begin(), spellings.end(), [&](const VolumeEntry& e) { return e.name == name; });
  out = exact != spellings.end() ? *exact : spellings.front();
  return 0;
}

}  // namespace platform
