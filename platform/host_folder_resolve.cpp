// The way from a DOS path to a host name: through the name tables to a path
// the kernel opens below the drive's root, or by the descriptor walk.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/confined_open.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/host_folders.h"

namespace platform {
namespace {

// Resolve's own answer, never a reason: the tables cannot say, the walk must.
constexpr Reason kWalkInstead = -3;

// Where the part below a drive's folder starts in a host path under it.
std::size_t BelowRoot(const std::string& root) { return root == "/" ? 1 : root.size() + 1; }

// The name tables' view of a path in kernel mode: folder by folder from the
// drive's root, as long as each is a folder the tables know to be one and
// not a link.
class TableLookup {
 public:
  TableLookup(HostFolders& impl, int drive, Drive::Names names, const Lookup& lookup, Resolved& out)
      : impl_(impl), names_(names), lookup_(lookup), out_(out), drive_(drive) {}

  Reason Run() {
    if (const Reason error = Folders()) return error;
    return Last();
  }

 private:
  // A name in the table; one the table lacks is looked for once more in a
  // new listing when again is set, or when the table cannot tell.
  std::optional<NameCache::Found> Find(std::string_view dosName, const std::string& upper, bool again) {
    bool unsure = false;
    auto found = NameCache::Find(*table_, dosName, upper, unsure);
    if (found || !(again || unsure)) return found;
    impl_.names.Forget(*folder_);
    table_ = impl_.KernelTable(drive_, *folder_);
    if (table_ == nullptr || !table_->Listed()) return std::nullopt;
    return NameCache::Find(*table_, dosName, upper, unsure);
  }

  Reason Folders() {
    const std::size_t count = names_.size() - 1;
    HostFolders::FolderMemo& memo = impl_.memo;
    if (!lookup_.dosNames && memo.drive == drive_ && memo.generation == impl_.names.Generation() &&
        memo.asked.size() == count && std::equal(memo.asked.begin(), memo.asked.end(), names_.begin())) {
      folder_ = &memo.path;  // read in place: copying it cost an allocation a file
      table_ = memo.table;
      return 0;
    }
    walked_ = impl_.drives.folders[static_cast<std::size_t>(drive_)];
    folder_ = &walked_;
    for (std::size_t i = 0; i < count; ++i) {
      table_ = impl_.KernelTable(drive_, walked_);
      if (table_ == nullptr || !table_->Listed()) return kWalkInstead;
      const std::string_view name = names_[i];
      const auto found = Find(name, DosUpper(name), true);
      if (table_ == nullptr || !table_->Listed()) return kWalkInstead;
      if (!found) return ENOTDIR;
      if (found->kind != Kind::kFolder) return found->kind == Kind::kFile ? ENOTDIR : kWalkInstead;
      if (lookup_.dosNames) out_.dosNames.push_back(Utf8ToCp437(found->host).value_or(std::string(name)));
      walked_ = JoinPath(walked_, found->host);
    }
    table_ = impl_.KernelTable(drive_, walked_);
    if (table_ == nullptr || !table_->Listed()) return kWalkInstead;
    if (!lookup_.dosNames) {
      memo.drive = drive_;
      memo.asked.assign(names_.begin(), names_.end() - 1);
      memo.path = walked_;
      memo.table = table_;
      memo.generation = impl_.names.Generation();
    }
    return 0;
  }

  Reason Last() {
    const std::string_view name = names_.back();
    std::string upper = DosUpper(name);
    const auto found = Find(name, upper, lookup_.mustExist);
    if (table_ == nullptr || !table_->Listed()) return kWalkInstead;
    if (found && (found->kind == Kind::kLink ? lookup_.followLast : found->kind == Kind::kUnknown))
      return kWalkInstead;
    if (lookup_.dosNames) out_.dosNames.emplace_back(found ? Utf8ToCp437(found->host).value_or(std::string(name)) : name);
    out_.path.reserve(folder_->size() + name.size() + 2);
    out_.path = *folder_;
    if (out_.path != "/") out_.path += '/';
    out_.leafStart = out_.path.size();
    if (found)
      out_.path += found->host;
    else
      AppendCp437AsUtf8(out_.path, name);
    out_.leafKey = std::move(upper);
    out_.exists = found.has_value();
    out_.kind = found ? found->kind : Kind::kUnknown;
    out_.beneath = true;
    out_.at = impl_.roots[static_cast<std::size_t>(drive_)].Get();
    out_.nameStart = BelowRoot(impl_.drives.folders[static_cast<std::size_t>(drive_)]);
    out_.table = table_;
    out_.tableGeneration = impl_.names.Generation();
    return 0;
  }

  HostFolders& impl_;
  Drive::Names names_;
  const Lookup& lookup_;
  Resolved& out_;
  int drive_;
  std::string walked_;                 // the folders' host path, as the tables lead there
  const std::string* folder_ = nullptr;  // the holding folder's host path: walked_ or the memo's
  NameCache::Folder* table_ = nullptr;
};

}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + name.size() + 1);
  path = folder;
  if (path != "/") path += '/';
  path += name;
  return path;
}

Kind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return Kind::kFile;
  if (S_ISDIR(mode)) return Kind::kFolder;
  if (S_ISLNK(mode)) return Kind::kLink;
  return Kind::kOther;
}

void Resolved::Reset(int onDrive) {
  drive = hostDrive = onDrive;
  path.clear();
  leafStart = 0;
  leafKey.clear();
  exists = false;
  kind = Kind::kUnknown;
  beneath = false;
  at = -1;
  nameStart = 0;
  folder = UniqueFd();
  dosNames.clear();
  table = nullptr;
  tableGeneration = 0;
}

std::string_view Resolved::FolderPath() const {
  return std::string_view(path).substr(0, leafStart == 1 ? 1 : leafStart - 1);
}

Reason HostFolders::Resolve(int drive, Drive::Names names, const Lookup& lookup, Resolved& out) {
  out.Reset(drive);
  out.beneath = kernelLookup && !lookup.walk;
  if (names.empty()) {
    out.path = drives.folders[static_cast<std::size_t>(drive)];
    out.exists = true;
    out.kind = Kind::kFolder;
    out.at = roots[static_cast<std::size_t>(drive)].Get();
    return 0;
  }
  if (out.beneath) {
    const Reason result = TableLookup(*this, drive, names, lookup, out).Run();
    if (result != kWalkInstead) return result;
    out.Reset(drive);
  }
  return WalkPath(*this, drive, names, lookup, out);
}

NameCache::Folder* HostFolders::KernelTable(int drive, std::string_view path) {
  if (NameCache::Folder* known = names.Known(path)) return known;
  const std::string& root = drives.folders[static_cast<std::size_t>(drive)];
  const std::string below = path.size() <= root.size() ? "." : std::string(path.substr(BelowRoot(root)));
  const int fd = OpenBeneathNoLinks(roots[static_cast<std::size_t>(drive)].Get(), below.c_str(), O_RDONLY | O_DIRECTORY);
  // An unreadable folder is known as such; one not there, or reached only
  // through a link, is the walk's to find.
  if (fd < 0 && errno != EACCES) return nullptr;
  return &names.List(path, fd);
}

bool HostFolders::TryAgain(int reason, const Resolved& where, Drive::Round& round) {
  if (where.beneath && (reason == EXDEV || reason == ELOOP)) {
    round.state |= kWalk;
    return true;
  }
  if ((round.state & kRelisted) != 0 || (reason != ENOENT && reason != ENOTDIR && reason != EEXIST)) return false;
  round.state |= kRelisted;
  ForgetTablesOf(where);
  return true;
}

void HostFolders::ForgetTablesOf(const Resolved& where) {
  names.Forget(drives.folders[static_cast<std::size_t>(where.drive)]);
  if (where.hostDrive != where.drive) names.Forget(drives.folders[static_cast<std::size_t>(where.hostDrive)]);
}

int HostFolders::FolderOf(Resolved& where) {
  if (where.folder.Valid() || !where.beneath) return where.folder.Get();
  const std::size_t end = where.leafStart - 1;
  const std::string below = end <= where.nameStart ? "." : where.path.substr(where.nameStart, end - where.nameStart);
  where.folder = UniqueFd(OpenBeneath(where.at, below.c_str(), O_PATH | O_DIRECTORY));
  return where.folder.Get();
}

NameCache::Folder* HostFolders::TableOf(const Resolved& where) {
  if (where.table != nullptr && where.tableGeneration == names.Generation()) return where.table;
  return names.Known(where.FolderPath());
}

int HostFolders::OpenName(const Resolved& where, int flags, unsigned mode) {
  if (where.beneath) return OpenBeneath(where.at, where.Name(), flags | O_NOFOLLOW, mode);
  return openat(where.at, where.Name(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

}  // namespace platform
