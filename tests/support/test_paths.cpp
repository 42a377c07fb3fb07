#include "tests/support/test_paths.h"

#include <cstdlib>

namespace test_support {
namespace {

std::string EnvironmentOr(const char* name, const char* built) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : built;
}

}  // namespace

std::string SourceDir() { return EnvironmentOr("VLINSTAL_SOURCE", VLINSTAL_TEST_SOURCE); }
std::string InstallerBinary() { return EnvironmentOr("VLINSTAL_BINARY", VLINSTAL_TEST_BINARY); }

}  // namespace test_support
