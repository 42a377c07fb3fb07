#include "vlpack/fault_hook.h"

#include <csignal>
#include <cstdlib>
#include <string>

namespace vlpack {

bool InjectedFault(std::string_view step) {
  const char* setting = std::getenv("VLPACK_TEST_FAULT");
  if (setting == nullptr) return false;
  const std::string_view text(setting);
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.substr(0, colon) != step) return false;
  const std::string_view action = text.substr(colon + 1);
  if (action == "fail") return true;
  if (action == "KILL") std::raise(SIGKILL);
  if (action == "TERM") std::raise(SIGTERM);
  if (action == "HUP") std::raise(SIGHUP);
  if (action == "INT") std::raise(SIGINT);
  if (action == "STOP") std::raise(SIGSTOP);
  return false;
}

}  // namespace vlpack
