// A recording's names: its folders, taken in from below at their first use,
// and the changes made to them.

#include "platform/recording_drive.h"

#include <cerrno>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/empty_drive.h"
#include "platform/name_rule.h"

namespace platform {
namespace {

// A recording's own identities: the top bit set, as no host's device number
// has it, and this drive's address, unlike any other drive's while it lives.
std::uint64_t TagOf(const void* drive) {
  return (std::uint64_t{1} << 63) | static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(drive));
}

}  // namespace

RecordingDrive::RecordingDrive(std::shared_ptr<Drive> below) : below_(std::move(below)), tag_(TagOf(this)) {}

// A vector that grows or shifts moves its entries, so an Entry pointer into the same spellings
// does not outlast this call.
void RecordingDrive::Insert(Folder& folder, Entry entry) {
  std::vector<Entry>& spellings = folder.names[DosUpper(entry.name)];
  const auto place = SpellingPlace(spellings, entry.host, HostForm);
  spellings.insert(place, std::move(entry));
}

// The entry must be an element of this folder's own vector, since its index is its address less
// the vector's start. A key goes with its last spelling, so a key in names has at least one entry,
// which Find counts on.
RecordingDrive::Entry RecordingDrive::Erase(Folder& folder, const Entry& entry) {
  const auto key = folder.names.find(DosUpper(entry.name));
  std::vector<Entry>& spellings = key->second;
  const auto at = spellings.begin() + (&entry - spellings.data());
  Entry taken = std::move(*at);
  spellings.erase(at);
  if (spellings.empty()) folder.names.erase(key);
  return taken;
}

// Names go in, and the folder counts as listed, only once the whole listing has succeeded; a
// failed one adds nothing and is tried again at the next use.
Reason RecordingDrive::TakeIn(Folder& folder) {
  if (folder.listed) return 0;
  std::vector<Listed> names;
  if (const Reason reason = below_->List(Path(folder.below), names)) return reason;
  for (Listed& listed : names) {
    Entry entry;
    entry.host = Cp437ToUtf8(listed.name);
    entry.kind = listed.kind;
    entry.below = folder.below;
    // Copied before the name is moved away below: in a folder at {"DOCS"}, A.TXT gets the path
    // {"DOCS", "A.TXT"}.
    entry.below.push_back(listed.name);
    entry.name = std::move(listed.name);
    Insert(folder, std::move(entry));
  }
  folder.listed = true;
  return 0;
}

Reason RecordingDrive::Find(Folder& folder, std::string_view name, Entry*& out) {
  out = nullptr;
  if (const Reason reason = TakeIn(folder)) return reason;
  const auto key = folder.names.find(DosUpper(name));
  if (key == folder.names.end()) return 0;
  out = &*SpellingFound(key->second, Cp437ToUtf8(name), HostForm);
  return 0;
}

// The folder an entry stands for, seen from now on; a link below leads
// where the drive below says.
Reason RecordingDrive::Enter(Entry& entry, Folder& parent, int spot, Folder*& out) {
  if (!entry.folder) {
    if (entry.kind == Kind::kLink) {
      Found found;
      if (const Reason reason = FollowBelow(entry, spot, found)) return reason;
      if (found.kind != Kind::kFolder) return ENOTDIR;
    } else if (entry.kind != Kind::kFolder) {
      return ENOTDIR;
    }
    // Kept in the entry, so a link is followed below once and answers from this folder afterwards.
    entry.folder = std::make_unique<Folder>();
    entry.folder->below = entry.below;
  }
  entry.folder->parent = &parent;
  out = entry.folder.get();
  return 0;
}

// An empty list gives the root. A name missing on the way is ENOTDIR, the same as one that is no
// folder.
Reason RecordingDrive::Walk(Names folders, int spot, Folder*& out, std::vector<std::string>* spelled) {
  Folder* folder = &root_;
  for (const std::string_view name : folders) {
    Entry* entry = nullptr;
    if (const Reason reason = Find(*folder, name, entry)) return reason;
    if (entry == nullptr) return ENOTDIR;
    if (const Reason reason = Enter(*entry, *folder, spot, folder)) return reason;
    if (spelled != nullptr) spelled->push_back(entry->name);
  }
  out = folder;
  return 0;
}

// Only the kind is handed on, so the names Look has already gathered in out stay as this drive
// spells them.
Reason RecordingDrive::FollowBelow(const Entry& entry, int spot, Found& out) {
  Round round;
  Found found;
  if (const Reason reason = below_->Look(Path(entry.below), Wanted{}, spot, round, found)) return reason;
  out.kind = found.kind;
  return 0;
}

// Needs at least one name, as the last is split off. A missing last name still succeeds and leaves
// its folder and name in the spot, from which CreateExclusive and MakeFolder build the entry.
Reason RecordingDrive::Look(Names names, const Wanted& wanted, int spot, Round& /*round*/, Found& out) {
  Spot& place = spots_[static_cast<std::size_t>(spot)];
  place = Spot{};
  Folder* folder = nullptr;
  if (const Reason reason = Walk(names.first(names.size() - 1), spot, folder, wanted.spelled ? &out.spelled : nullptr))
    return reason;
  Entry* entry = nullptr;
  if (const Reason reason = Find(*folder, names.back(), entry)) return reason;
  place.folder = folder;
  place.name = names.back();
  place.entry = entry;
  if (wanted.spelled) out.spelled.push_back(entry != nullptr ? entry->name : place.name);
  out.kind = entry != nullptr ? entry->kind : Kind::kMissing;
  if (entry != nullptr && entry->kind == Kind::kLink && wanted.followLast) {
    if (const Reason reason = FollowBelow(*entry, spot, out)) return reason;
  }
  // The kind after following, so that CheckFolder accepts a link that leads to a folder, though
  // its entry stays a link.
  place.kind = out.kind;
  return 0;
}

Reason RecordingDrive::CheckFolder(int spot) {
  return spots_[static_cast<std::size_t>(spot)].kind == Kind::kFolder ? 0 : ENOTDIR;
}

Reason RecordingDrive::List(Names folder, std::vector<Listed>& out) {
  out.clear();
  Folder* seen = nullptr;
  // Spot 0 is used only in the drive below, to follow links; this drive's own spots stay as they
  // were.
  if (const Reason reason = Walk(folder, 0, seen, nullptr)) return reason;
  if (const Reason reason = TakeIn(*seen)) return reason;
  for (const auto& [key, spellings] : seen->names)
    for (const Entry& entry : spellings) out.push_back(Listed{entry.name, entry.kind});
  return 0;
}

Reason RecordingDrive::CreateExclusive(int spot, int& file) {
  Spot& place = spots_[static_cast<std::size_t>(spot)];
  if (!below_->HoldsName(place.name)) return ENAMETOOLONG;
  if (place.entry != nullptr) return EEXIST;
  auto node = std::make_shared<Node>();
  node->id = NewId();
  Entry entry;
  entry.name = place.name;
  entry.host = Cp437ToUtf8(place.name);
  entry.kind = Kind::kFile;
  // The entry and the open file share the node, so the bytes stay reachable through the handle
  // after the name is removed.
  entry.node = node;
  Insert(*place.folder, std::move(entry));
  // The insert may have moved entries, so a new Look must fill the spot before its next use.
  place = Spot{};
  file = NewFile(std::move(node));
  return 0;
}

Reason RecordingDrive::MakeFolder(int spot) {
  Spot& place = spots_[static_cast<std::size_t>(spot)];
  if (!below_->HoldsName(place.name)) return ENAMETOOLONG;
  if (place.entry != nullptr) return EEXIST;
  Entry entry;
  entry.name = place.name;
  entry.host = Cp437ToUtf8(place.name);
  entry.kind = Kind::kFolder;
  entry.folder = std::make_unique<Folder>();
  entry.folder->parent = place.folder;
  // Otherwise TakeIn would list the empty path, which is the root's, and fill the new folder with
  // the root's names.
  entry.folder->listed = true;  // nothing lies below it
  Insert(*place.folder, std::move(entry));
  place = Spot{};
  return 0;
}

// The spot keeps its folder and name, so a create can follow on it without another Look.
Reason RecordingDrive::Remove(int spot) {
  Spot& place = spots_[static_cast<std::size_t>(spot)];
  if (place.entry == nullptr) return ENOENT;
  if (place.entry->node && place.entry->node->links > 0) --place.entry->node->links;
  place.name = place.entry->name;  // a name made here again is spelled as the one removed
  Erase(*place.folder, *place.entry);
  place.entry = nullptr;
  place.kind = Kind::kMissing;
  return 0;
}

Reason RecordingDrive::Rename(int fromSpot, int toSpot) {
  Spot& from = spots_[static_cast<std::size_t>(fromSpot)];
  Spot& to = spots_[static_cast<std::size_t>(toSpot)];
  if (from.entry == nullptr) return ENOENT;
  if (!below_->HoldsName(to.name)) return ENAMETOOLONG;
  if (to.entry != nullptr) return EEXIST;
  // Never into itself.
  if (from.entry->folder)
    for (const Folder* folder = to.folder; folder != nullptr; folder = folder->parent)
      if (folder == from.entry->folder.get()) return EINVAL;
  // The entry moves whole, its path below unchanged, so what was not yet opened is still read from
  // its old place there. A Folder stays at its address, so its children's parent pointers hold.
  Entry moved = Erase(*from.folder, *from.entry);
  moved.name = to.name;
  moved.host = Cp437ToUtf8(to.name);
  if (moved.folder) moved.folder->parent = to.folder;
  Insert(*to.folder, std::move(moved));
  from = Spot{};
  to = Spot{};
  return 0;
}

DriveSet Recordings(const DriveSet& below, std::bitset<kDriveCount> empty) {
  DriveSet drives;
  for (std::size_t drive = 0; drive < drives.size(); ++drive) {
    // A mapped drive wins over its bit in empty; a letter with neither stays null.
    if (below[drive])
      drives[drive] = std::make_shared<RecordingDrive>(below[drive]);
    else if (empty.test(drive))
      drives[drive] = std::make_shared<RecordingDrive>(std::make_shared<EmptyDrive>());
  }
  return drives;
}

}  // namespace platform
