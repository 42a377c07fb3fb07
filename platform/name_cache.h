#pragma once
// The case-insensitive name lookup of host folders. A folder is listed once
// in a run, into a table from the DOS form of its names, upper-cased, to the
// host name and what kind of entry it is; a folder the run made starts known
// and empty, and the run's own creations, removals and renames keep the
// tables in step. Tables are keyed by the folder's host path as the run
// reaches it, not by what lies there: every name is opened by the kernel in
// the end, and an answer of the kernel that disagrees with a table (a name
// missing, or there already) is the sign to list the folders again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class NameCache {
 public:
  enum class Kind : std::uint8_t { kUnknown, kFile, kFolder, kLink, kOther };

  struct Entry {
    std::string host;      // the first spelling in byte order
    Kind kind = Kind::kUnknown;
    bool several = false;  // more than one spelling of this name is there
  };

  class Folder {
   public:
    // False when the folder could not be read (search but no read
    // permission): nothing is known of its names.
    bool Listed() const { return listed_; }

   private:
    friend class NameCache;
    bool listed_ = false;
    std::unordered_map<std::string, Entry> names_;
    // Every spelling of a name that has several, in byte order.
    std::unordered_map<std::string, std::vector<std::string>> spellings_;
  };

  // What a table says of a DOS name: the host name and its kind, the exact
  // spelling when it is there, else the first match in byte order.
  struct Found {
    std::string_view host;
    Kind kind = Kind::kUnknown;
  };

  // The kind of a listed entry's type (d_type); kUnknown where the listing
  // does not tell.
  static Kind KindOfType(unsigned char type);

  // Past this many names in all tables together, the other folders' tables
  // are dropped when one more is listed: memory stays bounded however many
  // folders a run visits.
  explicit NameCache(std::size_t maxNames = std::size_t{1} << 20) : maxNames_(maxNames) {}

  // The table of the folder at a host path, or nothing when it is not known.
  Folder* Known(std::string_view path);
  // Lists the folder anew from a descriptor open for reading (-1 when it
  // could not be opened so) into the table of path.
  Folder& List(std::string_view path, int readFd);
  // A folder the run made: known, and empty.
  void MadeEmpty(std::string_view path);
  // Forgets the table of path and of every folder below it.
  void Forget(std::string_view path);

  // Looks a DOS name (CP437) up in a listed table; upper is its upper-cased
  // form. Host names that are no valid UTF-8 or hold characters CP437 lacks
  // are never found.
  static std::optional<Found> Find(const Folder& folder, std::string_view dosName, const std::string& upper);

  // The run itself made or removed a name in a folder; upper is the name's
  // upper-cased DOS form (empty: worked out from host).
  void Added(Folder& folder, std::string upper, std::string_view host, Kind kind);
  void Removed(Folder& folder, std::string_view host);

  // Counts every change that may leave a table's address or contents out of
  // date for those that kept them (not the additions).
  std::uint64_t Generation() const { return generation_; }

 private:
  static void Insert(Folder& folder, const std::string& upper, std::string_view host, Kind kind);

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, Folder, Hash, std::equal_to<>> folders_;
  std::size_t names_ = 0;
  std::size_t maxNames_;
  std::uint64_t generation_ = 0;
};

// The upper-cased DOS form of a host name, or nothing when DOS cannot see it.
std::optional<std::string> UpperDosForm(std::string_view host);

}  // namespace platform
