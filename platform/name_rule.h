#pragma once
// The one rule by which a DOS name finds its entry among a folder's names,
// whatever holds the folder (a host folder's name tables, a recording's
// folders, an image's): two names are the same name when their DOS forms
// upper-cased as DOS does for code page 437 are equal (DosUpper, the key);
// of the spellings of one name that a folder holds, the exact spelling is
// found, else the first in the byte order of their host forms (UTF-8).

#include <algorithm>
#include <string_view>

namespace platform {

// Where a host form goes among spellings kept in that order; hostOf gives a
// spelling's host form.
template <class Spellings, class HostOf>
auto SpellingPlace(Spellings& spellings, std::string_view host, HostOf hostOf) {
  return std::lower_bound(spellings.begin(), spellings.end(), host,
                          [&](const auto& spelling, std::string_view wanted) { return hostOf(spelling) < wanted; });
}

// The spelling a DOS name finds among the (non-empty, ordered) spellings of
// its key; exactHost is the name's own host form.
template <class Spellings, class HostOf>
auto SpellingFound(Spellings& spellings, std::string_view exactHost, HostOf hostOf) {
  const auto same = SpellingPlace(spellings, exactHost, hostOf);
  return same != spellings.end() && std::string_view(hostOf(*same)) == exactHost ? same : spellings.begin();
}

}  // namespace platform
