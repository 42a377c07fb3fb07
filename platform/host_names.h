#pragma once
// What a host folder allows of a name.

#include <string_view>

namespace platform {

// Whether a host folder holds a name of this DOS form: its UTF-8 form is at
// most a host name's length (a folder of 86 shades takes 258 bytes).
bool HostHoldsName(std::string_view dosName);

}  // namespace platform
