/*
 * Resolves the paths the tests need, quotes words for sh and reads files whole.
 */
#include "tests/support/test_paths.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace test_support {
namespace {

std::string EnvironmentOr(const char* name, const char* built) {
  // A variable that is set but empty counts as unset, so the built-in path still applies.
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : built;
}

}  // namespace

std::string SourceDir() { return EnvironmentOr("VLINSTAL_SOURCE", VLINSTAL_TEST_SOURCE); }
std::string InstallerBinary() { return EnvironmentOr("VLINSTAL_BINARY", VLINSTAL_TEST_BINARY); }
std::string FaultyVlpackBinary() { return VLINSTAL_TEST_FAULTY_VLPACK; }

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A quote cannot be escaped inside single quotes, so it's becomes 'it'\''s': close, escaped
  // quote, open again.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test_support
