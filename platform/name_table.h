#pragma once
// The names of one host folder, kept compactly, by their keys (the DOS form
// upper-cased, name_rule.h). Each name is one slot of 12 bytes: a hash of
// its key, its kind, and either the place of its host spelling (a folder
// listed from the host: the spelling is kept, a few bytes more than the name
// itself) or which of its letters are small (a folder the run made: every
// name in it is one the run made, spelled as a DOS name, so its key and
// that tell its spelling). A name made too long for that keeps a hash of
// its spelling instead: it is found when asked as made, and for a name of
// the same key spelled otherwise the table says it cannot tell (kAsk): the
// folder must then be listed.
//
// The slots lie in pages of a few KiB, chosen by the key hash's first bits
// (extendible hashing): a full page splits in two, so the table grows a
// page at a time and never holds two copies of itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class NameTable {
 public:
  enum class Kind : std::uint8_t { kUnknown, kFile, kFolder, kLink, kOther };
  enum class Answer : std::uint8_t { kMissing, kFound, kAsk };

  // spelled: the host spellings are kept (a listed folder), else hashes only.
  explicit NameTable(bool spelled);

  // A name, by its key and host spelling; one already there is left as it is.
  void Add(std::string_view key, std::string_view host, Kind kind);
  void Remove(std::string_view key, std::string_view host);
  // The host spelling a DOS name (CP437, and its key) finds, and its kind.
  Answer Find(std::string_view dosName, std::string_view key, std::string& host, Kind& kind) const;

  std::size_t Size() const { return size_; }
  // What the table takes in memory (near enough: its slots, its directory
  // and its pages, and the spellings' bytes).
  std::size_t Bytes() const {
    return slots_ * sizeof(Slot) + directory_.size() * sizeof(std::uint32_t) + pages_.size() * sizeof(Page) +
           spellings_.Bytes();
  }

 private:
  // A hash of the key with the kind in its last bits (0: an empty slot), in
  // two halves, so that a slot takes 12 bytes; and the spelling's place,
  // letters or hash.
  struct Slot {
    std::uint32_t keyLow = 0;
    std::uint32_t keyHigh = 0;
    std::uint32_t spelling = 0;
    std::uint64_t Key() const { return (std::uint64_t{keyHigh} << 32U) | keyLow; }
    bool Empty() const { return keyLow == 0 && keyHigh == 0; }
  };
  struct Page {
    std::vector<Slot> slots;
    std::size_t count = 0;
    unsigned depth = 0;  // how many of the hash's first bits all its names share
  };
  // The host spellings, each after its length byte, in chunks that never
  // move once full: a place is the chunk's number and the offset in it.
  class Spellings {
   public:
    std::uint32_t Add(std::string_view host);
    std::string_view At(std::uint32_t place) const;
    std::size_t Bytes() const { return bytes_; }

   private:
    std::vector<std::string> chunks_;
    std::size_t bytes_ = 0;
  };

  std::uint32_t SpellingOf(std::string_view host);
  std::size_t Index(std::uint64_t hash) const { return depth_ == 0 ? 0 : hash >> (64U - depth_); }
  Page& PageOf(std::uint64_t hash) { return pages_[directory_[Index(hash)]]; }
  const Page& PageOf(std::uint64_t hash) const { return pages_[directory_[Index(hash)]]; }
  bool Holds(const Slot& slot, std::uint64_t hash, std::string_view host) const;
  void Refill(Page& page, std::size_t size);
  void Split(std::size_t page);

  bool spelled_;
  std::vector<std::uint32_t> directory_;  // page by the hash's first depth_ bits
  unsigned depth_ = 0;
  std::vector<Page> pages_;
  std::size_t slots_ = 0;  // in all pages
  std::size_t size_ = 0;
  Spellings spellings_;
};

}  // namespace platform
