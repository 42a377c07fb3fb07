#pragma once
// TextFile: the installer's file handle for line, byte and number reading and
// text writing, with the rules the installer relies on:
// - a line ends at CR, one LF right after the CR belongs to the line end, an
//   LF elsewhere is an ordinary byte; a line read keeps at most 255 bytes and
//   the rest of the line is skipped;
// - byte 26 ends all line reading (a line read or skip stops in front of it);
//   at the end of the file a line read gives the empty text;
// - a byte read gives the next byte whatever its value, and byte 26 at the end;
// - while a failure is pending nothing is read or written and reads give
//   fixed results (byte 26, the empty text, 0, no skip);
// - names are cut to 79 characters; the empty name is standard input/output.
// Reads come in 128-byte blocks, as the installer has always read. Writes to
// a disk file gather in a large buffer, yet every byte reaches the disk as
// with a 128-byte buffer: a file dropped without its close (the end of the
// process) keeps exactly the whole 128-byte blocks written so far.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/pending_io_status.h"
#include "common/short_text.h"
#include "platform/dos_fs.h"
#include "platform/dos_limits.h"

namespace common {

// A name as the file operations hand it to DOS: its first 79 characters.
constexpr std::string_view FileNameTaken(std::string_view name) { return name.substr(0, platform::kFileNameLength); }

class TextFile {
 public:
  TextFile(platform::DosFs& fs, PendingIoStatus& io);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // The name the next open, create, append or rename works on.
  void Assign(const ShortText& name);
  const ShortText& Name() const { return name_; }

  // Each of these acts even while a failure is pending; a failure replaces
  // the pending code, a success leaves it.
  void OpenRead();    // needs an existing file
  void Create();      // makes a new file or empties an existing one
  void OpenAppend();  // needs an existing file; cuts it at the first byte 26 among its last 128 bytes
  void Close();       // writes out the buffer first; 103 when not open
  void Rename(const ShortText& newName);  // the assigned (closed) file gets the new name, and keeps it

  // Reading (104 when not open for reading).
  ShortText ReadLine();        // the line's first 255 bytes, then the skip to the next line
  void SkipLine();             // passes the rest of the line and its CR (and LF)
  std::uint8_t ReadByte();
  std::int32_t ReadNumber();   // skips bytes up to 32, takes the token, leaves its end byte

  // Writing (105 when not open for writing). Writes to a device go out at once.
  void WriteByte(std::uint8_t byte);
  void WriteLine(const ShortText& text);  // the text, then CR LF

  // Moves count bytes from one file to the other exactly as count times
  // ReadByte then WriteByte would (byte 26 for each byte past the source's
  // end, nothing once a failure is pending), but in large blocks.
  static void Transfer(TextFile& from, TextFile& to, std::int32_t count);

  // True once line reading can give nothing more: the end of the file, or a
  // byte 26 in front. Not a failure.
  // While a failure is pending, or when the file is not open for reading,
  // nothing is read and the answer is true.
  bool LinesEnded();

  // Where the reading stands, for a tool that shows lines: the CRs passed by
  // line and number reads since the open; and of the last line read, its
  // whole length before the cut and whether it held an LF as a byte.
  std::int64_t LineEndsPassed() const { return lineEnds_; }
  std::size_t LastLineLength() const { return lastLineLength_; }
  bool LastLineHeldLineFeed() const { return lastLineHeldLf_; }
  // The bytes given past the end of the file since the open (each a byte
  // 26): by ReadByte and by Transfer from this file.
  std::uint64_t BytesPastEnd() const { return pastEnd_; }

  bool IsOpen() const { return handle_.IsOpen(); }
  const platform::DosHandle& Handle() const { return handle_; }

 private:
  platform::DosFs& fs_;
  PendingIoStatus& io_;
  ShortText name_;
  platform::DosHandle handle_;
  enum class Mode : std::uint8_t { kClosed, kRead, kWrite } mode_ = Mode::kClosed;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;  // next byte to read in buffer_
  std::size_t filled_ = 0;    // bytes in buffer_ (read or waiting to be written)
  bool atEnd_ = false;
  bool skipLf_ = false;       // a line end's CR was the last byte read: an LF next belongs to it
  std::uint64_t written_ = 0; // bytes taken for writing since the open
  std::uint64_t pastEnd_ = 0; // bytes read past the end since the open
  std::int64_t lineEnds_ = 0;
  std::size_t lastLineLength_ = 0;
  bool lastLineHeldLf_ = false;

  using Opener = platform::DosError (platform::DosFs::*)(std::string_view, platform::DosHandle&);
  void Open(Mode mode, Opener open);
  void Drop();
  bool CanRead();
  bool CanWrite();
  bool Fill();
  std::size_t LineBytesInBlock() const;
  void PassLineEnd();
  void Put(const std::uint8_t* bytes, std::size_t count);
  platform::DosError WriteOut(std::size_t count);
  bool DiskToDisk(const TextFile& to) const;
  bool BufferSpent() const;
  bool EndedFor(const TextFile& to) const;
  bool Gathers(const TextFile& to, std::uint64_t count) const;
  void CopyBlocks(TextFile& to, std::uint64_t& remaining);
  std::uint64_t MoveBuffered(TextFile& to, std::uint64_t count);
  std::uint64_t ReadInto(TextFile& to, std::uint64_t count);
  void PutFiller(std::uint64_t count);
};

}  // namespace common
