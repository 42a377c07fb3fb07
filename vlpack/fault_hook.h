#pragma once
// A hook for the tests of a build's failures. In the tests' own vlpack
// (built with VLPACK_FAULT_HOOK defined, never what make or make install
// produce) the environment variable VLPACK_TEST_FAULT=STEP:ACTION makes the
// named step fail as if the host had refused it (ACTION "fail"), throws
// there ("throw"), or sends the process a signal there (KILL, TERM, HUP,
// INT or STOP), so that every point of a build can be tried; several,
// separated by commas, act each at its step. In the shipped vlpack, and
// unset, it does nothing.

#include <string_view>

namespace vlpack {

// True when the step is to fail; a signal is raised before returning.
bool InjectedFault(std::string_view step);

}  // namespace vlpack
