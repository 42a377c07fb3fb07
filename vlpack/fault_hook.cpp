/*
 * Reads a list of step and action pairs from the environment and carries out those that match the
 * step now reached; without VLPACK_FAULT_HOOK it is a function that returns false.
 */
#include "vlpack/fault_hook.h"

#ifdef VLPACK_FAULT_HOOK

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vlpack {

namespace {

// One STEP:ACTION of the list.
bool Act(std::string_view setting, std::string_view step) {
  const std::size_t colon = setting.find(':');
  if (colon == std::string_view::npos || setting.substr(0, colon) != step) return false;
  const std::string_view action = setting.substr(colon + 1);
  if (action == "fail") return true;
  if (action == "throw") throw std::runtime_error("a test's fault at " + std::string(step));
  if (action == "KILL") std::raise(SIGKILL);
  if (action == "TERM") std::raise(SIGTERM);
  if (action == "HUP") std::raise(SIGHUP);
  if (action == "INT") std::raise(SIGINT);
  if (action == "STOP") std::raise(SIGSTOP);
  // Also reached after a signal that did not end the process, such as STOP once continued, so the
  // step then goes on.
  return false;
}

}  // namespace

bool InjectedFault(std::string_view step) {
  const char* setting = std::getenv("VLPACK_TEST_FAULT");
  if (setting == nullptr) return false;
  std::string_view list(setting);
  bool fail = false;
  while (!list.empty()) {
    const std::size_t comma = std::min(list.find(','), list.size());
    // Act stands before fail so that || cannot skip it: in "a:fail,a:KILL" the signal is still
    // sent.
    fail = Act(list.substr(0, comma), step) || fail;
    // The last item has no comma, so the removal is held to the list's size.
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  return fail;
}

}  // namespace vlpack

#else

namespace vlpack {

// The shipped program: no step ever fails by a test's wish.
bool InjectedFault(std::string_view /*step*/) { return false; }

}  // namespace vlpack

#endif
