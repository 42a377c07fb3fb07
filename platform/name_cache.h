#pragma once
// The case-insensitive name lookup of host folders. A folder is listed once
// in a run, into a table of its names (name_table.h) by their keys, the DOS
// form upper-cased, with their host spellings and kinds; a folder the run
// made starts known and empty and keeps only its names' hashes, since each
// of them the run made itself. The run's own creations, removals and
// renames keep the tables in step. Tables are keyed by the folder's host
// path as the run reaches it, not by what lies there: every name is opened
// by the kernel in the end, and an answer of the kernel that disagrees with
// a table (a name missing, or there already) is the sign to list the folders
// again.
//
// The tables stay within a bound however many folders a run visits: past it
// the tables used least lately go (the few used last always stay), and a
// folder reached again is listed again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/name_table.h"

namespace platform {

class NameCache {
 public:
  using Kind = NameTable::Kind;

  class Folder {
   public:
    // False when the folder could not be read (search but no read
    // permission): nothing is known of its names.
    bool Listed() const { return listed_; }

   private:
    friend class NameCache;
    explicit Folder(bool spelled) : names_(spelled) {}
    bool listed_ = false;
    NameTable names_;
    std::uint64_t used_ = 0;  // when the run last asked for it
  };

  // What a table says of a DOS name: the host name and its kind, the exact
  // spelling when it is there, else the first match in byte order.
  struct Found {
    std::string host;
    Kind kind = Kind::kUnknown;
  };
  // The kind of a listed entry's type (d_type); kUnknown where the listing
  // does not tell.
  static Kind KindOfType(unsigned char type);

  // Past this many bytes in all tables together, the tables used least
  // lately go when one more is made.
  explicit NameCache(std::size_t maxBytes = std::size_t{1} << 20) : maxBytes_(maxBytes) {}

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
  // are never found. unsure is set (and nothing found) when the folder must
  // be listed to tell.
  static std::optional<Found> Find(const Folder& folder, std::string_view dosName, std::string_view upper,
                                   bool& unsure);

  // The run itself made or removed a name in a folder; upper is the name's
  // upper-cased DOS form (empty: worked out from host).
  void Added(Folder& folder, std::string_view upper, std::string_view host, Kind kind);
  void Removed(Folder& folder, std::string_view host);

  // Counts every change that may leave a table's address or contents out of
  // date for those that kept them (not the additions).
  std::uint64_t Generation() const { return generation_; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Folders = std::unordered_map<std::string, Folder, Hash, std::equal_to<>>;

  Folder& Fresh(std::string_view path, bool spelled);
  void Trim(const Folder& keep);
  void Drop(Folders::iterator folder);
  static std::size_t BytesOf(const Folders::value_type& folder);

  Folders folders_;
  std::size_t maxBytes_;
  std::size_t bytes_ = 0;  // what all tables take
  std::uint64_t generation_ = 0;
  std::uint64_t uses_ = 0;
};

// The upper-cased DOS form of a host name, or nothing when DOS cannot see it.
std::optional<std::string> UpperDosForm(std::string_view host);

}  // namespace platform
