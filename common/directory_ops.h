#pragma once
// The directory operations the installer uses, with the runtime's rules on
// top of the file system: names cut to 127 characters, failures recorded in
// the pending status, and the drive rule of the change of directory.

#include <string_view>

#include "common/pending_io_status.h"
#include "common/short_text.h"
#include "platform/dos_fs.h"
#include "platform/dos_limits.h"

namespace common {

// A name as the directory operations hand it to DOS: its first 127
// characters.
constexpr std::string_view DirNameTaken(std::string_view name) { return name.substr(0, platform::kDirNameLength); }

// Makes the one directory the text names.
void MakeDir(platform::DosFs& fs, PendingIoStatus& io, const ShortText& name);
// The empty text changes nothing. When the second character is a colon the
// drive named by the first is selected first (15 when there is none, and
// nothing else is done); "D:" alone then succeeds; a longer text goes whole
// to the change of directory. A drive chosen on the way stays current.
void ChangeDir(platform::DosFs& fs, PendingIoStatus& io, const ShortText& name);
// "X:\path" of the current drive, no trailing backslash ("X:\" at the root).
// Never fails.
ShortText CurrentDir(platform::DosFs& fs);

}  // namespace common
