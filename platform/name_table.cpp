#include "platform/name_table.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/cp437.h"
#include "platform/name_rule.h"

namespace platform {
namespace {

using Kind = NameTable::Kind;

// A slot's last bits: its kind, plus one, so that no slot in use is 0.
constexpr unsigned kKindBits = 3;
constexpr std::uint64_t kKindMask = (std::uint64_t{1} << kKindBits) - 1;
// A page's slots: it starts small and grows by a quarter at a time up to
// this, then splits in two pages of the size their names need.
constexpr std::size_t kFirstSlots = 8;
constexpr std::size_t kPageSlots = 256;
constexpr unsigned kMostDepth = 40;
// A page is full past this share of its slots (every name the run makes is
// looked for first, so most lookups run on to an empty slot).
constexpr std::size_t kFullTenths = 8;
// The spellings' chunks.
constexpr std::size_t kChunk = std::size_t{1} << 16;
// A made name's spelling: a bit for each of its first letters, set where the
// letter is small; or, marked so, a hash of the spelling.
constexpr std::size_t kLetters = 31;
constexpr std::uint32_t kHashed = std::uint32_t{1} << kLetters;

std::uint64_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }
bool SameKey(std::uint64_t a, std::uint64_t b) { return (a & ~kKindMask) == (b & ~kKindMask); }

// The CP437 byte of the UTF-8 character at position, moving past it.
std::optional<std::uint8_t> NextDosByte(std::string_view host, std::size_t& position) {
  const auto byte = static_cast<std::uint8_t>(host[position]);
  if (byte < 0x80) {
    ++position;
    return byte;
  }
  const std::optional<char32_t> code = DecodeUtf8(host, position);
  if (!code) return std::nullopt;
  return UnicodeToCp437(*code);
}

// Whether a host spelling's DOS form, upper-cased, is key: a hash only
// points at the spellings that may be.
bool HasKey(std::string_view host, std::string_view key) {
  std::size_t position = 0;
  std::size_t at = 0;
  while (position < host.size()) {
    const std::optional<std::uint8_t> dos = NextDosByte(host, position);
    if (!dos || at == key.size() || Cp437Upper(*dos) != static_cast<std::uint8_t>(key[at++])) return false;
  }
  return at == key.size();
}

std::uint32_t MadeSpelling(std::string_view host) {
  const auto hashed = [&] { return kHashed | static_cast<std::uint32_t>(std::hash<std::string_view>{}(host) >> 33U); };
  std::uint32_t small = 0;
  std::size_t position = 0;
  for (std::size_t letter = 0; position < host.size(); ++letter) {
    const std::optional<std::uint8_t> dos = NextDosByte(host, position);
    if (!dos || letter == kLetters) return hashed();
    const std::uint8_t upper = Cp437Upper(*dos);
    if (upper == *dos) continue;
    if (Cp437Lower(upper) != *dos) return hashed();
    small |= std::uint32_t{1} << letter;
  }
  return small;
}

std::string MadeHost(std::string_view key, std::uint32_t small) {
  std::string dos(key);
  for (std::size_t letter = 0; letter < dos.size() && letter < kLetters; ++letter)
    if (((small >> letter) & 1U) != 0) dos[letter] = static_cast<char>(Cp437Lower(static_cast<std::uint8_t>(dos[letter])));
  return Cp437ToUtf8(dos);
}

template <class Slots>
std::size_t Next(const Slots& slots, std::size_t at) {
  return at + 1 == slots.size() ? 0 : at + 1;
}

// Within its page a slot's place starts where the last bits of its key's
// hash, scaled to the page's slots, put it (the first bits choose the page).
template <class Slots>
std::size_t Home(const Slots& slots, std::uint64_t key) {
  return static_cast<std::size_t>((((key >> kKindBits) & 0xFFFFFFFFU) * slots.size()) >> 32U);
}

// The slots that hold count names with room to spare.
std::size_t SlotsFor(std::size_t count) { return std::max(kFirstSlots, count * 10 / (kFullTenths - 1)); }

template <class Page, class Slot>
void Put(Page& page, const Slot& slot) {
  std::size_t at = Home(page.slots, slot.Key());
  while (!page.slots[at].Empty()) at = Next(page.slots, at);
  page.slots[at] = slot;
}

// Takes the slot out, and moves each name after it that would no longer be
// found from its home into the gap (a spelling's bytes stay where they are).
template <class Page>
void Erase(Page& page, std::size_t at) {
  std::size_t gap = at;
  page.slots[gap] = {};
  for (std::size_t next = Next(page.slots, gap); !page.slots[next].Empty(); next = Next(page.slots, next)) {
    const std::size_t home = Home(page.slots, page.slots[next].Key());
    const bool staysPut = gap <= next ? (gap < home && home <= next) : (gap < home || home <= next);
    if (staysPut) continue;
    page.slots[gap] = page.slots[next];
    page.slots[next] = {};
    gap = next;
  }
  --page.count;
}

}  // namespace

// A host name is at most 255 bytes long: its length fits the byte before it.
std::uint32_t NameTable::Spellings::Add(std::string_view host) {
  if (chunks_.empty() || chunks_.back().size() + 1 + host.size() > kChunk) {
    chunks_.emplace_back();
    bytes_ += sizeof(std::string);
  }
  std::string& chunk = chunks_.back();
  bytes_ += 1 + host.size();
  const auto place = static_cast<std::uint32_t>(((chunks_.size() - 1) << 16U) | chunk.size());
  chunk += static_cast<char>(host.size());
  chunk += host;
  return place;
}

std::string_view NameTable::Spellings::At(std::uint32_t place) const {
  const std::string& chunk = chunks_[place >> 16U];
  const std::size_t at = place & (kChunk - 1);
  return std::string_view(chunk).substr(at + 1, static_cast<std::uint8_t>(chunk[at]));
}

NameTable::NameTable(bool spelled) : spelled_(spelled), directory_{0}, pages_(1) {}

std::uint32_t NameTable::SpellingOf(std::string_view host) {
  return spelled_ ? spellings_.Add(host) : MadeSpelling(host);
}

bool NameTable::Holds(const Slot& slot, std::uint64_t hash, std::string_view host) const {
  if (!SameKey(slot.Key(), hash)) return false;
  return spelled_ ? spellings_.At(slot.spelling) == host : slot.spelling == MadeSpelling(host);
}

// The page's names again, in size slots.
void NameTable::Refill(Page& page, std::size_t size) {
  slots_ += size - page.slots.size();
  std::vector<Slot> slots(size);
  slots.swap(page.slots);
  for (const Slot& slot : slots)
    if (!slot.Empty()) Put(page, slot);
}

// The page's names go in two pages by the next bit of their keys' hash; the
// directory doubles first when the page used all its bits.
void NameTable::Split(std::size_t index) {
  if (pages_[index].depth == depth_) {
    std::vector<std::uint32_t> doubled(directory_.size() * 2);
    for (std::size_t i = 0; i < doubled.size(); ++i) doubled[i] = directory_[i / 2];
    directory_.swap(doubled);
    ++depth_;
  }
  const unsigned depth = ++pages_[index].depth;
  pages_.emplace_back();
  Page& old = pages_[index];
  Page& split = pages_.back();
  split.depth = depth;
  std::vector<Slot> slots;
  slots.swap(old.slots);
  const auto goesOn = [&](const Slot& slot) { return ((slot.Key() >> (64U - depth)) & 1U) != 0; };
  const auto moving = static_cast<std::size_t>(std::count_if(slots.begin(), slots.end(), [&](const Slot& slot) {
    return !slot.Empty() && goesOn(slot);
  }));
  split.slots.resize(SlotsFor(moving));
  old.slots.resize(SlotsFor(old.count - moving));
  slots_ += split.slots.size() + old.slots.size() - slots.size();
  old.count = 0;
  for (const Slot& slot : slots) {
    if (slot.Empty()) continue;
    Page& page = goesOn(slot) ? split : old;
    Put(page, slot);
    ++page.count;
  }
  const auto splitIndex = static_cast<std::uint32_t>(pages_.size() - 1);
  for (std::size_t i = 0; i < directory_.size(); ++i)
    if (directory_[i] == index && ((i >> (depth_ - depth)) & 1U) != 0) directory_[i] = splitIndex;
}

void NameTable::Add(std::string_view key, std::string_view host, Kind kind) {
  const std::uint64_t hash = KeyHash(key);
  for (;;) {
    Page& page = PageOf(hash);
    if (!page.slots.empty())
      for (std::size_t at = Home(page.slots, hash); !page.slots[at].Empty(); at = Next(page.slots, at))
        if (Holds(page.slots[at], hash, host)) return;
    if ((page.count + 1) * 10 <= page.slots.size() * kFullTenths) break;
    if (page.slots.size() < kPageSlots || page.depth >= kMostDepth) {
      Refill(page, std::max(kFirstSlots, page.slots.size() + page.slots.size() / 4));
    } else {
      Split(directory_[Index(hash)]);
    }
  }
  const std::uint64_t key64 = (hash & ~kKindMask) | (static_cast<std::uint64_t>(kind) + 1);
  Page& page = PageOf(hash);
  Put(page, Slot{static_cast<std::uint32_t>(key64), static_cast<std::uint32_t>(key64 >> 32U), SpellingOf(host)});
  ++page.count;
  ++size_;
}

void NameTable::Remove(std::string_view key, std::string_view host) {
  const std::uint64_t hash = KeyHash(key);
  Page& page = PageOf(hash);
  if (page.slots.empty()) return;
  for (std::size_t at = Home(page.slots, hash); !page.slots[at].Empty(); at = Next(page.slots, at)) {
    if (Holds(page.slots[at], hash, host)) {
      Erase(page, at);
      --size_;
      return;
    }
  }
}

NameTable::Answer NameTable::Find(std::string_view dosName, std::string_view key, std::string& host,
                                  Kind& kind) const {
  const std::uint64_t hash = KeyHash(key);
  const Page& page = PageOf(hash);
  if (page.slots.empty()) return Answer::kMissing;
  std::optional<std::string> exact;  // the name's own host form, made when a match needs it
  const auto exactHost = [&]() -> const std::string& {
    if (!exact) exact = Cp437ToUtf8(dosName);
    return *exact;
  };
  Answer answer = Answer::kMissing;
  std::string_view best;
  for (std::size_t at = Home(page.slots, hash); !page.slots[at].Empty(); at = Next(page.slots, at)) {
    const Slot& slot = page.slots[at];
    if (!SameKey(slot.Key(), hash)) continue;
    const auto slotKind = static_cast<Kind>((slot.Key() & kKindMask) - 1);
    if (!spelled_) {
      // Spelled by its small letters, or made as asked, or made in a
      // spelling this table cannot give.
      if ((slot.spelling & kHashed) == 0) {
        host = MadeHost(key, slot.spelling);
      } else if (slot.spelling == MadeSpelling(exactHost())) {
        host = exactHost();
      } else {
        answer = Answer::kAsk;
        continue;
      }
      kind = slotKind;
      return Answer::kFound;
    }
    const std::string_view spelling = spellings_.At(slot.spelling);
    if (!HasKey(spelling, key)) continue;
    if (answer == Answer::kFound && !FoundBefore(spelling, best, exactHost())) continue;
    best = spelling;
    kind = slotKind;
    answer = Answer::kFound;
  }
  if (answer == Answer::kFound) host.assign(best);
  return answer;
}

}  // namespace platform
