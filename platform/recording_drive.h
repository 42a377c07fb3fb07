#pragma once
// A drive that records: it stands over another drive (any kind, or an empty
// one), reads come from below, and every change is kept in memory and
// answered by its own lookups as if made, while the drive below never
// changes. A folder made here can be entered, listed and written into; a
// file or folder renamed is found under its new name only, a folder of the
// drive below with its contents; a file written twice is one file; a file
// appended to has its new length and bytes. For a tool that learns what a
// run would do by running it.
//
// Each folder seen is taken in from below once, at its first use, and from
// then on its names are this drive's own: the names below, with what the
// run made, removed and renamed. Names are found by the rule of
// name_rule.h. A file changed here keeps its bytes as pieces
// (recorded_contents.h): a file of the drive below as a range of it, what a
// copy took as a range of its source, what a write gave in memory. A file
// of the drive below is kept here from its first open on, so that what is
// written through one name or handle is read through every other.
//
// A link of a host folder below is followed where the drive below follows
// it, and a change made through it is recorded at the link's own place.

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/drive.h"
#include "platform/recorded_contents.h"

namespace platform {

class RecordingDrive final : public Drive {
 public:
  explicit RecordingDrive(std::shared_ptr<Drive> below);

  Reason Look(Names names, const Wanted& wanted, int spot, Round& round, Found& out) override;
  Reason CheckFolder(int spot) override;
  Reason List(Names folder, std::vector<Listed>& out) override;
  bool HoldsName(std::string_view name) const override { return below_->HoldsName(name); }

  Reason Open(int spot, Access access, int& file, Facts& facts) override;
  Reason CreateExclusive(int spot, int& file) override;
  Reason MakeFolder(int spot) override;
  Reason Remove(int spot) override;
  Reason Rename(int from, int to) override;

  Reason Read(int file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override;
  Reason ReadAt(int file, std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                std::size_t& got) override;
  Reason Write(int file, const std::uint8_t* bytes, std::size_t count, std::size_t& written) override;
  Reason Length(int file, std::uint64_t& length) override;
  Reason Truncate(int file, std::uint64_t length) override;
  Reason Seek(int file, std::uint64_t offset) override;
  Reason TryLock(int /*file*/) override { return 0; }  // nobody else reaches what is kept here
  Reason Close(int file) override;
  Reason Share(int file, std::uint64_t count, Pieces& out, std::uint64_t& shared) override;
  Reason CopyIn(int file, std::span<const std::uint8_t> first, Drive& from, int fromFile, std::uint64_t count,
                std::uint64_t& copied, bool& failedReading) override;
  // Copies from here keep their bytes as pieces of this drive's files.
  bool ReadAheadPays() const override { return false; }

  Reason Flush() override { return 0; }  // nothing reaches a disk

 private:
  // A file changed here: its bytes and who it is.
  struct Node {
    RecordedContents contents;
    FileId id;
    std::uint64_t links = 1;
    // An empty file below whose reads fail all the same (an image's damaged
    // chain): its reads here answer that, until it is written, cut or
    // opened to be created anew.
    Reason readFailure = 0;
  };
  struct Folder;
  // A name in a folder.
  struct Entry {
    std::string name;  // CP437, as spelled
    std::string host;  // its host form, for the order of spellings
    Kind kind = Kind::kOther;
    std::vector<std::string> below;  // where it lies below, for a name not changed here (else empty)
    std::unique_ptr<Folder> folder;  // a folder, once seen
    std::shared_ptr<Node> node;      // a file changed here
  };
  struct Folder {
    Folder* parent = nullptr;
    bool listed = false;             // its names below are taken in (or it has none)
    std::vector<std::string> below;  // where it lies below
    std::unordered_map<std::string, std::vector<Entry>> names;  // by key, the spellings in host order
  };
  // A name looked up: the folder that holds it, and its entry there if any.
  struct Spot {
    Folder* folder = nullptr;
    std::string name;
    Entry* entry = nullptr;
    Kind kind = Kind::kMissing;  // as the lookup answered
  };
  struct OpenFile {
    bool open = false;
    std::shared_ptr<Node> node;  // none for what is no file (the DOS layer closes it at once)
    std::uint64_t position = 0;
  };

  static const std::string& HostForm(const Entry& entry) { return entry.host; }
  // A path below as the drive below is asked for it.
  static std::vector<std::string_view> Path(const std::vector<std::string>& names) {
    return {names.begin(), names.end()};
  }
  Reason TakeIn(Folder& folder);
  Reason Find(Folder& folder, std::string_view name, Entry*& out);
  Reason Enter(Entry& entry, Folder& parent, int spot, Folder*& out);
  Reason Walk(Names folders, int spot, Folder*& out, std::vector<std::string>* spelled);
  Reason FollowBelow(const Entry& entry, int spot, Found& out);
  Reason OpenBelow(const Entry& entry, int spot, Facts& facts, std::shared_ptr<Node>& out);
  static void Insert(Folder& folder, Entry entry);
  static Entry Erase(Folder& folder, const Entry& entry);
  int NewFile(std::shared_ptr<Node> node);
  OpenFile* Kept(int file);
  FileId NewId() { return FileId{tag_, ++serial_}; }

  std::shared_ptr<Drive> below_;
  Folder root_;
  std::array<Spot, kSpots> spots_;
  std::vector<OpenFile> files_;
  // The files of the drive below that were opened, by their identity there:
  // every name of one file leads to the same bytes, and its other names
  // are counted as they go.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::shared_ptr<Node>> belowById_;
  std::uint64_t tag_;  // this drive's own identities, unlike any of a host
  std::uint64_t serial_ = 0;
};

// Each drive of the set a recording over it; each letter set in empty that
// the set leaves unmapped a recording over an empty drive.
DriveSet Recordings(const DriveSet& below, std::bitset<kDriveCount> empty = {});

}  // namespace platform
