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

// Whether a DOS name whose own host form is exactHost finds spelling a
// rather than spelling b, two host forms of its key.
inline bool FoundBefore(std::string_view a, std::string_view b, std::string_view exactHost) {
  if (a == exactHost || b == exactHost) return b != exactHost;
  return a < b;
}

// The spelling a DOS name finds among the (non-empty) spellings of its key;
// exactHost is the name's own host form.
template <class Spellings, class HostOf>
auto SpellingFound(Spellings& spellings, std::string_view exactHost, HostOf hostOf) {
  return std::min_element(spellings.begin(), spellings.end(), [&](const auto& a, const auto& b) {
    return FoundBefore(hostOf(a), hostOf(b), exactHost);
  });
}

}  // namespace platform
