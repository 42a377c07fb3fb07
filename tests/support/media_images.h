#pragma once
// Images and archives made at test time by the tools people make them with
// (mtools and dosfstools for FAT, sfdisk for a partitioned disk, genisoimage
// and xorriso for CDs, zip, 7z, tar), from the files of a host folder. Each
// maker answers "" when the image is made, else what went wrong; a test
// skips itself (VL_SKIP_WITHOUT) only when a tool is missing.

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace test_support {

// The first of the tools that is not on the PATH, or "".
std::string MissingTool(std::initializer_list<const char*> tools);
std::string MissingTool(const std::vector<const char*>& tools);

#define VL_SKIP_WITHOUT(...)                                                          \
  do {                                                                                \
    const std::string missing_ = ::test_support::MissingTool({__VA_ARGS__});          \
    if (!missing_.empty()) GTEST_SKIP() << missing_ << " is missing (scripts/ensure-deps test)"; \
  } while (false)

// Runs a command through sh: "" when it succeeds, else the command and what it printed.
std::string RunTool(const std::string& command);

// A FAT volume of the given size (FAT12, 16 or 32) made by mkfs.fat, with
// the folder's files copied in by mcopy (long names where a name needs one).
// sectorsPerCluster 0 leaves mkfs.fat's choice.
std::string MakeFatVolume(const std::string& image, int bits, int kibibytes, const std::string& folder,
                          int sectorsPerCluster = 0);
// A 1.44 MB floppy image made by mformat, with the folder's files.
std::string MakeFloppy(const std::string& image, const std::string& folder);
// A disk image with a partition table made by sfdisk and one FAT partition
// starting at 1 MiB (type 0E for FAT16, 0C for FAT32), its volume made as
// MakeFatVolume makes it and written in at the partition's offset.
std::string MakePartitionedDisk(const std::string& image, int bits, int kibibytes, const std::string& folder,
                                int sectorsPerCluster = 0);
inline constexpr std::uint64_t kPartitionOffset = 1 << 20;

// A CD image of the folder: primary names only (genisoimage), or with
// Joliet and Rock Ridge as well (xorriso -as mkisofs -J -R).
std::string MakeIso(const std::string& image, const std::string& folder, bool jolietAndRockRidge);
// Archives of the folder's contents, its files at their roots.
std::string MakeZip(const std::string& image, const std::string& folder);
std::string Make7z(const std::string& image, const std::string& folder, const std::string& options = "-t7z -ms=on");
std::string MakeTar(const std::string& image, const std::string& folder, const std::string& compression = "");
std::string MakeCab(const std::string& image, const std::string& folder);

// A kind of medium a package is shipped on, made from a folder's files.
struct MediumKind {
  const char* name;  // "Fat12Floppy": also a test case's name
  const char* file;  // the image's file name
  std::vector<const char*> tools;
  std::string (*make)(const std::string& image, const std::string& folder);
};
// Every kind an image drive reads a package from: a FAT12 floppy, FAT16 and
// FAT32 behind a partition table at 1 MiB, a CD with primary names only and
// one with Joliet and Rock Ridge as well, a ZIP, a solid 7z and a tar.gz.
const std::vector<MediumKind>& MediumKinds();
inline void PrintTo(const MediumKind& kind, std::ostream* out) { *out << kind.name; }

// A digest of a file's bytes, to show that an image never changes.
std::string FileDigest(const std::string& path);
// Writes bytes over a file at an offset; false when it cannot.
bool PatchFile(const std::string& path, std::uint64_t offset, const std::string& bytes);
// Where a byte string first lies in a file, or npos.
std::uint64_t FindInFile(const std::string& path, const std::string& bytes);

// A 1.44 MB floppy as MakeFloppy makes it: 512-byte clusters, two FATs of
// 9 sectors from sector 1, the root folder from sector 19, cluster 2 at
// sector 33.
inline constexpr std::uint64_t kFloppyFatOffset = 512;
inline constexpr std::uint64_t kFloppyFatBytes = std::uint64_t{9} * 512;
// The first cluster of the short entry ("SETUP   PAK", as stored) found
// first in an image; 0 when there is none.
std::uint32_t FirstClusterOf(const std::string& image, const std::string& shortEntry);
// Sets a cluster's 12-bit entry in both FATs of such a floppy.
bool SetFloppyFat(const std::string& image, std::uint32_t cluster, std::uint32_t value);

}  // namespace test_support
