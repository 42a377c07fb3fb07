#include "common/text_file.h"

#include "common/text_file_blocks.h"

namespace common {

using platform::DosError;
using platform::DosFs;

TextFile::TextFile(DosFs& fs, PendingIoStatus& io) : fs_(fs), io_(io) {}

// Dropped without a close, as at the end of the process: only what a
// 128-byte buffer would have written already reaches the disk.
TextFile::~TextFile() { Drop(); }

void TextFile::Assign(const ShortText& name) { name_ = name; }

void TextFile::OpenRead() { Open(Mode::kRead, &DosFs::OpenRead); }
void TextFile::Create() { Open(Mode::kWrite, &DosFs::Create); }
void TextFile::OpenAppend() { Open(Mode::kWrite, &DosFs::OpenAppend); }

void TextFile::Open(Mode mode, Opener open) {
  if (IsOpen()) Close();  // an open file is closed first, as the runtime does
  platform::DosHandle handle;
  const std::string_view name = FileNameTaken(name_.View());
  const DosError result = name.empty() ? fs_.OpenConsole(handle) : (fs_.*open)(name, handle);
  if (result != platform::dos::kOk) {
    io_.Record(result);
    return;
  }
  handle_ = handle;
  mode_ = mode;
  // Reading needs one record; writing gathers many.
  const std::size_t wanted = mode == Mode::kRead ? text_file_blocks::kRecord : text_file_blocks::kWriteBuffer;
  if (buffer_.size() < wanted) buffer_.resize(wanted);
  position_ = filled_ = 0;
  atEnd_ = skipLf_ = false;
  written_ = pastEnd_ = 0;
  lineEnds_ = 0;
}

void TextFile::Close() {
  if (!IsOpen()) {
    io_.Record(platform::dos::kFileNotOpen);
    return;
  }
  const DosError write = (mode_ == Mode::kWrite && filled_ > 0) ? WriteOut(filled_) : platform::dos::kOk;
  const DosError close = fs_.Close(handle_);
  handle_ = {};
  mode_ = Mode::kClosed;
  io_.Record(write);
  io_.Record(close);
}

void TextFile::Drop() {
  if (!IsOpen()) return;
  if (mode_ == Mode::kWrite) {
    // The bytes a 128-byte buffer would have written by now: the whole
    // records among the bytes taken. Those beyond are lost, as they were.
    const std::uint64_t onDisk = written_ - filled_;
    const std::uint64_t committed = written_ - written_ % text_file_blocks::kRecord;
    if (committed > onDisk) WriteOut(static_cast<std::size_t>(committed - onDisk));
  }
  fs_.Close(handle_);
  handle_ = {};
  mode_ = Mode::kClosed;
}

void TextFile::Rename(const ShortText& newName) {
  const ShortText target(FileNameTaken(newName.View()));
  const DosError result = fs_.Rename(FileNameTaken(name_.View()), target.View());
  io_.Record(result);
  if (result == platform::dos::kOk) name_ = target;
}

}  // namespace common
