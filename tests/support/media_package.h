#pragma once
// The package the image tests install from every kind of medium: the
// script and its pack at the root, a folder entry, a file large enough for
// the kernel's copy, a small one and an empty one, and user commands aimed
// at drive C: (a move into C:\DOCS and a line for C:\CONFIG\SETUP.INI).

#include <string>

namespace test_support {

// The package's files, written into a folder (made when missing): the
// script names the pack as datafile (CP437), the pack's host file is named
// packFile.
void WriteMediaPackage(const std::string& folder, const std::string& datafile = "setup.pak",
                       const std::string& packFile = "setup.pak");
// Drive C: as the package's user commands find it.
void LayMediaTarget(const std::string& folder);
// The pack's bytes.
std::string MediaPack();
// The destination the tests type.
inline constexpr char kMediaInstallDir[] = "C:\\APP";

}  // namespace test_support
