#pragma once
// The DOS operations of the drive property (drive_differential_check.h), and
// how they are read from a fuzzer's bytes: each step takes one byte for its
// operation and a few for its names and bytes, taken from a vocabulary of
// the names the folders hold in several spellings, '..', devices, names too
// long for a host folder and names that are nowhere. The input's end reads
// as zeros.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlfuzz {

// The open files a sequence of steps juggles.
inline constexpr int kSlots = 4;

struct DriveStep {
  enum class Op : std::uint8_t {
    kMakeDir,
    kChangeDir,
    kCreate,
    kAppend,
    kOpenRead,
    kWrite,
    kCopy,
    kRead,
    kClose,
    kRename,
    kIsDirectory,
    kSelectDrive,
    kCount
  };
  Op op = Op::kMakeDir;
  std::string name;    // a DOS path; for kSelectDrive, the letter
  std::string other;   // a rename's new name; the bytes written
  int slot = 0;        // the open file acted on; a copy's source
  int target = 0;      // a copy's target
  std::uint32_t count = 0;  // bytes read or copied
};

// The names a path is made of.
inline const std::vector<std::string>& StepNames() {
  static const std::vector<std::string> names = {
      "README.TXT", "readme.TXT", "Readme.txt", "SETUP.INI", "setup.ini", "SUB",          "sub",
      "Sub",        "A.TXT",      "a.txt",      "Deep",      "DEEP",      "Docs",         "DOCS",
      "docs",       "\x9A\x42\x45R", "\x81\x62\x65r", "X.TXT",     "LINKED.TXT", "ALSO.TXT",    "OUTLINK.TXT",
      "EMPTY.TXT",  "BIG.BIN",    "NEW",        "new.txt",   "NEW.TXT",   "APP",          "app",
      "..",         ".",          "NUL",        "con",       "PRN.TXT",   "lpt1",         "D.TXT",
      "DIR",        "a*b",        "",           "\xE1x.", std::string(85, '\xB0'),    std::string(86, '\xB0'),
  };
  return names;
}

// The bytes a write gives.
inline std::string StepBytes(int choice, std::string_view raw) {
  switch (choice % 6) {
    case 0:
      return "line\r\n";
    case 1:
      return "\x1A";
    case 2:
      return "a=2\r\n\x1A";
    case 3: {
      std::string bytes(300, '\0');
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + i % 26);
      return bytes;
    }
    case 4:
      return std::string(200, '\x1A');
    default:
      return std::string(raw);
  }
}

inline constexpr std::array<std::uint32_t, 4> kStepCounts = {0, 7, 300, 70000};

class StepReader {
 public:
  explicit StepReader(std::string_view bytes) : bytes_(bytes) {}
  bool More() const { return at_ < bytes_.size(); }
  std::uint8_t Next() { return at_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[at_++]) : 0; }
  std::string_view Raw(std::size_t count) {
    const std::string_view raw = bytes_.substr(at_, count);
    at_ += raw.size();
    return raw;
  }
  // A path: a drive or a root in front, or neither, then one to three names.
  std::string Path() {
    static constexpr std::array<std::string_view, 6> kFronts = {"", "C:", "D:", "E:", "\\", "C:\\"};
    std::string path(kFronts[Next() % kFronts.size()]);
    const int names = 1 + Next() % 3;
    for (int i = 0; i < names; ++i) {
      const std::uint8_t choice = Next();
      if (i > 0) path += (choice & 0x80) != 0 ? '/' : '\\';
      path += StepNames()[choice % StepNames().size()];
    }
    return path;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The steps a fuzzer's bytes stand for (at most 64).
inline std::vector<DriveStep> StepsFrom(std::string_view bytes) {
  std::vector<DriveStep> steps;
  StepReader in(bytes);
  while (in.More() && steps.size() < 64) {
    DriveStep step;
    step.op = static_cast<DriveStep::Op>(in.Next() % static_cast<int>(DriveStep::Op::kCount));
    step.slot = in.Next() % kSlots;
    switch (step.op) {
      case DriveStep::Op::kWrite: {
        const int choice = in.Next();
        step.other = StepBytes(choice, in.Raw(choice % 6 == 5 ? 1 + in.Next() % 16 : 0));
        break;
      }
      case DriveStep::Op::kCopy:
        step.target = in.Next() % kSlots;
        step.count = kStepCounts[in.Next() % kStepCounts.size()];
        break;
      case DriveStep::Op::kRead:
        step.count = kStepCounts[in.Next() % kStepCounts.size()];
        break;
      case DriveStep::Op::kClose:
        break;
      case DriveStep::Op::kSelectDrive:
        step.name = std::string(1, static_cast<char>("CDEc"[in.Next() % 4]));
        break;
      case DriveStep::Op::kRename:
        step.name = in.Path();
        step.other = in.Path();
        break;
      default:
        step.name = in.Path();
        break;
    }
    steps.push_back(step);
  }
  return steps;
}

}  // namespace vlfuzz
