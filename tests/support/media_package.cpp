/*
 * Writes a small package whose script and pack are derived from the same two sizes, so that they
 * agree: 200000 and 5000 bytes, and the 205000 of the script's total. LayMediaTarget separately
 * prepares the folder standing for drive C:, with the docs folder and the INI file that the
 * script's user commands name.
 */
#include "tests/support/media_package.h"

#include <filesystem>
#include <fstream>

#include "tests/support/test_builder.h"

namespace test_support {
namespace {

constexpr std::size_t kToolBytes = 200000;
constexpr std::size_t kReadmeBytes = 5000;

void Put(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

std::string MediaPack() {
  std::string bytes(kToolBytes + kReadmeBytes, '\0');
  // The fixed seed makes each call give the same bytes, so a test can call this again to compare.
  std::uint32_t state = 7;
  for (auto& byte : bytes) {
    state = state * 1103515245U + 12345U;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    // The first byte is 204.
    byte = static_cast<char>(state >> 24U);
  }
  return bytes;
}

void WriteMediaPackage(const std::string& folder, const std::string& datafile, const std::string& packFile) {
  const std::string script = CompleteScript(
      {"installtitle=Shipped On Media 1.0", "datafile=" + datafile, "totalbytes=" + std::to_string(kToolBytes + kReadmeBytes)},
      {"create dir", "bin", "bin\\tool.exe", std::to_string(kToolBytes), "readme.txt", std::to_string(kReadmeBytes),
       "empty.txt", "0"},
      {"move:%installdir+readme.txt,c:\\docs;", "addini:c:\\config\\setup.ini,path=%installdir;"});
  Put(folder + "/vlinstal.log", script);
  Put(folder + "/" + packFile, MediaPack());
}

void LayMediaTarget(const std::string& folder) {
  std::filesystem::create_directories(folder + "/docs");
  Put(folder + "/config/setup.ini", "[setup]\r\nlanguage=en\r\n");
}

}  // namespace test_support
