#pragma once
// A name as the messages show it: between double quotes, as it is.

#include <string>
#include <string_view>

namespace platform {

inline std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace platform
