#pragma once
// Where the tests find the source tree and the built installer: the
// environment may name them (VLINSTAL_SOURCE, VLINSTAL_BINARY); otherwise the
// paths the build baked in, so that a test program run by hand finds them too.

#include <string>

namespace test_support {

std::string SourceDir();        // the source tree, holding examples/ and fuzz/
std::string InstallerBinary();  // the built vlinstal

}  // namespace test_support
