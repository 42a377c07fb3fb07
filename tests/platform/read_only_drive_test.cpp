// A drive of the kind a disk image makes, beside host folders: its files are
// extents of one host file, every change is refused as a read-only file
// system refuses it, damaged data fails its read. The DOS layer gives the
// write-protected disk (150) and the data error (154) for it, and a copy
// out of it into a host folder moves the bytes by the kernel's copy from the
// image where the pages allow, and through the buffer elsewhere.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/dos_path.h"
#include "platform/host_folder_drive.h"
#include "tests/platform/dos_fs_fixture.h"

namespace {

namespace dos = platform::dos;
using platform::Drive;
using platform::Reason;
using platform::Refusal;

// One folder DIR, empty, and the files of an image: names, and where their
// bytes lie in it.
class ImageDrive final : public Drive {
 public:
  struct File {
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool damaged = false;
  };
  ImageDrive(int image, std::vector<File> files) : image_(image), files_(std::move(files)) {}

  // The bytes read through Read (not taken as extents).
  std::uint64_t BytesRead() const { return bytesRead_; }

  Reason Look(Names names, const Wanted& /*wanted*/, int spot, Round& /*round*/, Found& out) override {
    found_[static_cast<std::size_t>(spot)] = -1;
    out.kind = Kind::kMissing;
    const std::string first = platform::DosUpper(names[0]);
    if (first == "DIR") {
      if (names.size() > 1) return ENOTDIR;
      out.kind = Kind::kFolder;
      out.spelled = {"DIR"};
      return 0;
    }
    if (names.size() > 1) return ENOTDIR;
    for (std::size_t i = 0; i < files_.size(); ++i)
      if (files_[i].name == first) {
        found_[static_cast<std::size_t>(spot)] = static_cast<int>(i);
        out.kind = Kind::kFile;
      }
    return 0;
  }
  Reason CheckFolder(int /*spot*/) override { return 0; }
  Reason List(Names /*folder*/, std::vector<Listed>& out) override {
    out = {{"DIR", Kind::kFolder}};
    for (const File& file : files_) out.push_back({file.name, Kind::kFile});
    return 0;
  }
  bool HoldsName(std::string_view /*name*/) const override { return true; }

  Reason Open(int spot, Access access, int& file, Facts& facts) override {
    if (access != Access::kRead) return EROFS;
    file = found_[static_cast<std::size_t>(spot)];
    position_ = 0;
    const File& found = files_[static_cast<std::size_t>(file)];
    facts = Facts{Kind::kFile, 1, platform::FileId{7, static_cast<std::uint64_t>(file)}, found.length};
    return 0;
  }
  Reason CreateExclusive(int /*spot*/, int& /*file*/) override { return EROFS; }
  Reason MakeFolder(int /*spot*/) override { return EROFS; }
  Reason Remove(int /*spot*/) override { return EROFS; }
  Reason Rename(int /*from*/, int /*to*/) override { return EROFS; }

  Reason Read(int file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override {
    const Reason reason = ReadAt(file, position_, buffer, capacity, got);
    position_ += got;
    bytesRead_ += got;
    return reason;
  }
  Reason ReadAt(int file, std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                std::size_t& got) override {
    got = 0;
    const File& found = files_[static_cast<std::size_t>(file)];
    if (found.damaged) return EBADMSG;
    if (offset >= found.length) return 0;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, found.length - offset));
    const ssize_t done = pread(image_, buffer, want, static_cast<off_t>(found.offset + offset));
    if (done < 0) return errno;
    got = static_cast<std::size_t>(done);
    return 0;
  }
  Reason Write(int /*file*/, const std::uint8_t* /*bytes*/, std::size_t /*count*/, std::size_t& /*written*/) override {
    return EROFS;
  }
  Reason Length(int file, std::uint64_t& length) override {
    length = files_[static_cast<std::size_t>(file)].length;
    return 0;
  }
  Reason Truncate(int /*file*/, std::uint64_t /*length*/) override { return EROFS; }
  Reason Seek(int /*file*/, std::uint64_t offset) override {
    position_ = offset;
    return 0;
  }
  Reason TryLock(int /*file*/) override { return 0; }
  Reason Close(int /*file*/) override { return 0; }
  bool OfferExtent(int file, Extent& out) override {
    const File& found = files_[static_cast<std::size_t>(file)];
    if (found.damaged || position_ >= found.length) return false;
    out = Extent{image_, found.offset + position_, found.length - position_, false};
    return true;
  }
  void Took(int /*file*/, std::uint64_t count) override { position_ += count; }
  Reason CopyIn(int /*file*/, std::span<const std::uint8_t> /*first*/, Drive& /*from*/, int /*fromFile*/,
                std::uint64_t /*count*/, std::uint64_t& copied, bool& /*failedReading*/) override {
    copied = 0;
    return EROFS;
  }
  Reason Flush() override { return 0; }

 private:
  int image_;
  std::vector<File> files_;
  std::array<int, kSpots> found_{-1, -1};
  std::uint64_t position_ = 0;  // of the one file a test has open
  std::uint64_t bytesRead_ = 0;
};

constexpr std::uint64_t kAligned = 8192;    // at the start of a page
constexpr std::uint64_t kLength = 100000;
constexpr std::uint64_t kAskew = kAligned + kLength + 1000;

std::string ImageBytes() {
  std::string bytes(kAskew + kLength, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 % 251);
  return bytes;
}

// C: a host folder, E: the image.
struct WithImage {
  dos_fs_test::Drives drives;
  int image = -1;
  std::shared_ptr<ImageDrive> drive;
  std::unique_ptr<platform::DosFs> fs;

  WithImage() {
    drives.temp.Write("image", ImageBytes());
    image = open((drives.temp / "image").c_str(), O_RDONLY | O_CLOEXEC);
    drive = std::make_shared<ImageDrive>(image, std::vector<ImageDrive::File>{{"README.TXT", 0, 9, false},
                                                                             {"ALIGNED.BIN", kAligned, kLength, false},
                                                                             {"ASKEW.BIN", kAskew, kLength, false},
                                                                             {"BAD.DAT", 0, 100, true}});
    std::string error;
    auto set = platform::HostFolderDrives(drives.Table(), error);
    EXPECT_TRUE(set) << error;
    (*set)[4] = drive;
    fs = platform::DosFs::Over(std::move(*set), platform::DosStart{2, {}});
  }
  ~WithImage() {
    fs.reset();
    close(image);
  }
  WithImage(const WithImage&) = delete;
  WithImage& operator=(const WithImage&) = delete;
};

TEST(ReadOnlyDrive, ChangesAreRefusedAsByAWriteProtectedDiskAndDamagedDataIsTheDataError) {
  WithImage with;
  platform::DosFs& fs = *with.fs;
  platform::DosHandle file;
  const std::pair<const char*, std::function<platform::DosError()>> changes[] = {
      {"create over a file", [&] { return fs.Create("E:\\README.TXT", file); }},
      {"create a new file", [&] { return fs.Create("E:\\NEW.TXT", file); }},
      {"append", [&] { return fs.OpenAppend("e:\\readme.txt", file); }},
      {"make a folder", [&] { return fs.MakeDir("E:\\NEW"); }},
      {"rename", [&] { return fs.Rename("E:\\README.TXT", "E:\\OLD.TXT"); }},
  };
  for (const auto& [what, change] : changes) {
    EXPECT_EQ(change(), dos::kWriteProtected) << what;
    EXPECT_EQ(fs.LastRefusal(), Refusal::kWriteProtected) << what;
  }
  EXPECT_FALSE(file.IsOpen());
  // The refusals that come before the disk is asked stay what they are.
  EXPECT_EQ(fs.MakeDir("E:\\DIR"), dos::kAccessDenied);
  EXPECT_EQ(fs.LastRefusal(), Refusal::kExists);
  EXPECT_EQ(fs.Rename("E:\\MISSING", "E:\\X"), dos::kFileNotFound);
  EXPECT_EQ(fs.Rename("E:\\README.TXT", "C:\\X"), dos::kNotSameDevice);

  EXPECT_EQ(dos_fs_test::ReadAll(fs, "E:\\readme.txt"), ImageBytes().substr(0, 9));
  EXPECT_EQ(fs.ChangeDir("E:\\dir"), dos::kOk);
  ASSERT_EQ(fs.OpenRead("E:\\BAD.DAT", file), dos::kOk);
  std::uint8_t byte = 0;
  std::size_t got = 0;
  EXPECT_EQ(fs.Read(file, &byte, 1, got), dos::kDataError);
  EXPECT_EQ(fs.LastRefusal(), Refusal::kDataError);
  platform::DosHandle target;
  ASSERT_EQ(fs.Create("C:\\BAD.DAT", target), dos::kOk);
  std::uint64_t copied = 0;
  EXPECT_EQ(fs.Copy(file, target, 100, copied), dos::kDataError);
  EXPECT_EQ(fs.Close(target), dos::kOk);
  EXPECT_EQ(fs.Close(file), dos::kOk);
  EXPECT_EQ(fs.SyncChangedDrives(), dos::kOk);
}

TEST(ReadOnlyDrive, ACopyOutOfTheImageTakesTheKernelsCopyWhereThePagesAllow) {
  const struct {
    const char* name;
    std::uint64_t offset;
    bool read;  // through the buffer
  } cases[] = {{"ALIGNED.BIN", kAligned, false}, {"ASKEW.BIN", kAskew, true}};
  for (const auto& row : cases) {
    WithImage with;
    platform::DosFs& fs = *with.fs;
    platform::DosHandle from;
    platform::DosHandle to;
    ASSERT_EQ(fs.OpenRead(std::string("E:\\") + row.name, from), dos::kOk);
    ASSERT_EQ(fs.Create(std::string("C:\\") + row.name, to), dos::kOk);
    std::uint64_t copied = 0;
    std::uint64_t more = 0;
    EXPECT_EQ(fs.Copy(from, to, 65536, copied), dos::kOk);
    EXPECT_EQ(fs.Copy(from, to, kLength, more), dos::kOk);  // the rest, then the end
    EXPECT_EQ(copied + more, kLength) << row.name;
    EXPECT_EQ(fs.Close(to), dos::kOk);
    EXPECT_EQ(fs.Close(from), dos::kOk);
    EXPECT_EQ(with.drive->BytesRead(), row.read ? kLength : 0) << row.name;
    EXPECT_TRUE(with.drives.temp.Read(std::string("c/") + row.name) == ImageBytes().substr(row.offset, kLength))
        << row.name;
  }
}

}  // namespace
