/*
 * Builds shell command lines from quoted paths and runs them through RunTool, whose answer, "" or
 * the failure's text, each maker hands back. The steps of one maker are joined with "&&" or
 * checked in turn, so the first failure ends it and is the one reported. MediumKinds wraps the
 * makers in one common signature, so that a test can loop over media without knowing their
 * parameters. The functions at the end work on a finished image's bytes instead: they read it
 * whole to find or digest something and patch it in place.
 */
#include "tests/support/media_images.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/test_paths.h"

namespace test_support {
namespace {

std::string Q(const std::string& text) { return ShellQuoted(text); }

// The folder's top-level names, quoted, for the tools that take a list.
std::string Contents(const std::string& folder) {
  // Each name gets a blank before it, so an empty folder gives "", which the callers take as
  // nothing to copy.
  std::string names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names += " " + Q(entry.path().string());
  return names;
}

}  // namespace

std::string MissingTool(std::initializer_list<const char*> tools) {
  // The vector is spelled out to pick the other overload; a braced list here would choose this one
  // again and recurse without end.
  return MissingTool(std::vector<const char*>(tools));
}

std::string MissingTool(const std::vector<const char*>& tools) {
  for (const char* tool : tools) {
    // The shell's own "command -v" fails for a name it cannot find, and RunTool then gives a text
    // instead of "".
    if (RunTool(std::string("command -v ") + tool) != "") return tool;
  }
  return "";
}

std::string RunTool(const std::string& command) {
  // The parentheses make the redirection cover the whole chain; without them only the last
  // command's error output would be caught.
  const std::string full = "( " + command + " ) 2>&1";
  FILE* pipe = popen(full.c_str(), "r");
  if (pipe == nullptr) return command + ": cannot start";
  std::string output;
  std::array<char, 4096> buffer{};
  while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), got);
  // The output has been read to its end by now, so the command cannot be stuck on a full pipe
  // while pclose waits for it. What a successful command printed is dropped.
  const int status = pclose(pipe);
  return status == 0 ? "" : command + " failed: " + output;
}

std::string MakeFatVolume(const std::string& image, int bits, int kibibytes, const std::string& folder,
                          int sectorsPerCluster) {
  // With -C mkfs.fat creates the file itself and refuses one that exists, hence the rm before it.
  // The size is counted in blocks of 1024 bytes.
  std::string make = "mkfs.fat -C -F " + std::to_string(bits) + " ";
  if (sectorsPerCluster != 0) make += "-s " + std::to_string(sectorsPerCluster) + " ";
  make += Q(image) + " " + std::to_string(kibibytes) + " >/dev/null";
  if (auto failed = RunTool("rm -f " + Q(image) + " && " + make); !failed.empty()) return failed;
  const std::string files = Contents(folder);
  // mcopy needs at least one source, so for an empty folder the bare volume is the result.
  return files.empty() ? "" : RunTool("mcopy -s -i " + Q(image) + files + " ::/");
}

std::string MakeFloppy(const std::string& image, const std::string& folder) {
  if (auto failed = RunTool("rm -f " + Q(image) + " && mformat -C -f 1440 -i " + Q(image) + " ::"); !failed.empty())
    return failed;
  const std::string files = Contents(folder);
  return files.empty() ? "" : RunTool("mcopy -s -i " + Q(image) + files + " ::/");
}

std::string MakePartitionedDisk(const std::string& image, int bits, int kibibytes, const std::string& folder,
                                int sectorsPerCluster) {
  // The volume is built in a file next to the image, copied in by dd and removed by the last step
  // of the chain.
  const std::string volume = image + ".volume";
  if (auto failed = MakeFatVolume(volume, bits, kibibytes, folder, sectorsPerCluster); !failed.empty())
    return failed;
  const std::string type = bits == 32 ? "c" : "e";
  // Two sectors of 512 bytes to a KiB: 16384 KiB are 32768 sectors.
  const std::string sectors = std::to_string(kibibytes * 2);
  // For 16384 KiB the image is 1024 + 16384 = 17408K long. The partition's start (2048 sectors of
  // 512 bytes), dd's seek (one block of 1M) and kPartitionOffset all mean 1 MiB and must change
  // together. notrunc keeps the rest of the image, the partition table included, as dd writes.
  const std::string steps = "truncate -s " + std::to_string(kPartitionOffset / 1024 + kibibytes) + "K " + Q(image) +
                            " && printf 'label: dos\\nstart=2048, size=" + sectors + ", type=" + type +
                            "\\n' | sfdisk -q " + Q(image) + " && dd if=" + Q(volume) + " of=" + Q(image) +
                            " bs=1M seek=1 conv=notrunc status=none && rm -f " + Q(volume);
  return RunTool("rm -f " + Q(image) + " && " + steps);
}

std::string MakeIso(const std::string& image, const std::string& folder, bool jolietAndRockRidge) {
  const std::string tool = jolietAndRockRidge ? "xorriso -as mkisofs -quiet -J -R" : "genisoimage -quiet";
  return RunTool(tool + " -o " + Q(image) + " " + Q(folder));
}

std::string MakeZip(const std::string& image, const std::string& folder) {
  // An existing archive would be added to, so it is removed first. The cd makes the stored names
  // relative to the folder; it also means that image must be an absolute path, as a relative one
  // would then be looked up inside the folder.
  return RunTool("rm -f " + Q(image) + " && cd " + Q(folder) + " && zip -q -r " + Q(image) + " .");
}

std::string Make7z(const std::string& image, const std::string& folder, const std::string& options) {
  // The options go in unquoted, so that "-t7z -ms=on" reaches 7z as two words.
  return RunTool("rm -f " + Q(image) + " && cd " + Q(folder) + " && 7z a -bd " + options + " " + Q(image) +
                 " . >/dev/null");
}

std::string MakeTar(const std::string& image, const std::string& folder, const std::string& compression) {
  return RunTool("tar -c " + compression + " -f " + Q(image) + " -C " + Q(folder) + " .");
}

std::string MakeCab(const std::string& image, const std::string& folder) {
  // %P prints each path without the leading "./", and xargs splits at line ends alone, so names
  // with blanks stay whole. Only files are listed: an empty folder leaves no trace in the cabinet.
  return RunTool("rm -f " + Q(image) + " && cd " + Q(folder) + " && find . -type f -printf '%P\\n' | xargs -d '\\n' gcab -c " +
                 Q(image));
}

const std::vector<MediumKind>& MediumKinds() {
  // Built at the first call and kept, so the reference stays valid. The lambdas fill in the extra
  // parameters, since default arguments are not part of a function pointer's type.
  static const std::vector<MediumKind> kinds = {
      {"Fat12Floppy", "disk1.img", {"mformat", "mcopy"}, MakeFloppy},
      {"Fat16Disk", "fat16.img", {"mkfs.fat", "mcopy", "sfdisk"},
       [](const std::string& image, const std::string& folder) {
         return MakePartitionedDisk(image, 16, 16 * 1024, folder);
       }},
      {"Fat32Disk", "fat32.img", {"mkfs.fat", "mcopy", "sfdisk"},
       [](const std::string& image, const std::string& folder) {
         // One sector per cluster gives about 80000 clusters from 81920 sectors, above the 65525
         // that FAT32 needs; two sectors per cluster would give too few.
         return MakePartitionedDisk(image, 32, 40 * 1024, folder, 1);
       }},
      {"PrimaryIso", "primary.iso", {"genisoimage"},
       [](const std::string& image, const std::string& folder) { return MakeIso(image, folder, false); }},
      {"JolietRockRidgeIso", "joliet.iso", {"xorriso"},
       [](const std::string& image, const std::string& folder) { return MakeIso(image, folder, true); }},
      {"Zip", "package.zip", {"zip"}, MakeZip},
      {"Solid7z", "package.7z", {"7z"},
       [](const std::string& image, const std::string& folder) { return Make7z(image, folder); }},
      {"TarGz", "package.tar.gz", {"tar", "gzip"},
       [](const std::string& image, const std::string& folder) { return MakeTar(image, folder, "-z"); }},
  };
  return kinds;
}

std::string FileDigest(const std::string& path) {
  // FNV-1a over the bytes, with the length: a changed byte changes it.
  const std::string bytes = ReadWholeFile(path);
  std::uint64_t hash = 1469598103934665603ULL;
  // The cast keeps bytes from 0x80 up from being sign-extended, which would flip the hash's upper
  // bits as well.
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return std::to_string(bytes.size()) + ":" + std::to_string(hash);
}

bool PatchFile(const std::string& path, std::uint64_t offset, const std::string& bytes) {
  // Opening for reading as well keeps the content, where writing alone would empty the file; a
  // missing file is not created but makes this fail.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!file) return false;
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

std::uint64_t FindInFile(const std::string& path, const std::string& bytes) {
  const std::string whole = ReadWholeFile(path);
  const auto at = whole.find(bytes);
  return at == std::string::npos ? std::string::npos : at;
}

std::uint32_t FirstClusterOf(const std::string& image, const std::string& shortEntry) {
  const std::string whole = ReadWholeFile(image);
  const auto at = whole.find(shortEntry);
  // The check covers the two bytes read below, at 26 and 27 of the 32-byte folder entry that
  // starts with the name. They are stored low byte first: 05 01 is cluster 0x0105.
  if (at == std::string::npos || at + 28 > whole.size()) return 0;
  return static_cast<std::uint8_t>(whole[at + 26]) | (static_cast<std::uint8_t>(whole[at + 27]) << 8);
}

bool SetFloppyFat(const std::string& image, std::uint32_t cluster, std::uint32_t value) {
  // Two entries share three bytes, so cluster 4 starts at byte 6 and cluster 5 in the middle of
  // byte 7.
  const std::uint64_t at = cluster + cluster / 2;
  const std::string fat = ReadWholeFile(image).substr(kFloppyFatOffset + at, 2);
  if (fat.size() != 2) return false;
  std::uint32_t pair = static_cast<std::uint8_t>(fat[0]) | (static_cast<std::uint8_t>(fat[1]) << 8);
  // An odd cluster owns the upper 12 bits of the pair, an even one the lower 12; the remaining
  // four belong to its neighbour and are kept. Cluster 5 set to 0xFF7 turns 0x1234 into 0xFF74.
  // The value must fit 12 bits, or an even cluster's would spill into the neighbour.
  pair = (cluster & 1) != 0 ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | value;
  const std::string bytes{static_cast<char>(pair & 0xFF), static_cast<char>(pair >> 8)};
  return PatchFile(image, kFloppyFatOffset + at, bytes) && PatchFile(image, kFloppyFatOffset + kFloppyFatBytes + at, bytes);
}

}  // namespace test_support
