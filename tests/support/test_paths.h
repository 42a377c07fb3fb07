#pragma once
// Where the tests find the source tree and the built installer: the
// environment may name them (VLINSTAL_SOURCE, VLINSTAL_BINARY); otherwise the
// paths the build baked in, so that a test program run by hand finds them too.

#include <string>

namespace test_support {

std::string SourceDir();        // the source tree, holding examples/ and fuzz/
std::string InstallerBinary();  // the built vlinstal
// vlpack with its fault hook acting (VLPACK_TEST_FAULT), built for the tests only.
std::string FaultyVlpackBinary();

// A word for sh: between single quotes, each quote in it closed and escaped.
std::string ShellQuoted(const std::string& text);
// The bytes of a host file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace test_support
