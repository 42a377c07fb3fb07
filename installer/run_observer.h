#pragma once
// What a run tells whoever watches it, step by step: the package tool learns
// what the installer will do with a package by running it (on drives whose
// writes go nowhere) and listening here. Each call comes after its step; a
// watcher looks at the run and never changes it. Lines count from 1.

#include <cstdint>

#include "common/directory_ops.h"
#include "common/short_text.h"
#include "common/text_file.h"
#include "installer/install_info_keys.h"
#include "installer/script_reading.h"
#include "installer/user_command.h"

struct Run;

// A name the installer handed to DOS: as it joined it (an entry's name under
// the destination), and as DOS took it, cut as the operation cuts its names.
struct HandedName {
  common::ShortText joined;
  common::ShortText taken;
  static HandedName OfDirectory(const common::ShortText& joined) { return {joined, common::DirNameTaken(joined.View())}; }
  static HandedName OfFile(const common::ShortText& joined) { return {joined, common::FileNameTaken(joined.View())}; }
};

class RunObserver {
 public:
  RunObserver() = default;
  RunObserver(const RunObserver&) = delete;
  RunObserver& operator=(const RunObserver&) = delete;
  virtual ~RunObserver() = default;

  // A script line read into ScriptLine, with the line it began on.
  virtual void LineRead(const Run& /*run*/, int /*line*/) {}
  // A number read, with the line of its token; refused: this read failed.
  virtual void NumberRead(const Run& /*run*/, std::int32_t /*number*/, int /*line*/, bool /*refused*/) {}
  // A search for a section's marker has ended.
  virtual void MarkerSearched(const Run& /*run*/, const common::ShortText& /*marker*/, MarkerSearch /*result*/) {}
  // A line of the install-info section, after the installer took its keys.
  virtual void InstallInfoLine(const Run& /*run*/, const InstallInfoKeys& /*keys*/) {}
  // The pack is open (PackFile).
  virtual void PackOpened(const Run& /*run*/) {}
  // A directory entry, made or (a failure pending) not.
  virtual void DirectoryEntry(const Run& /*run*/, const common::ShortText& /*name*/, const HandedName& /*path*/,
                              bool /*made*/) {}
  // A file entry written, with its size as read.
  virtual void FileEntry(const Run& /*run*/, const common::ShortText& /*name*/, const HandedName& /*path*/,
                         std::int32_t /*size*/) {}
  // A line of the user script carried out (ScriptLine); done: the command succeeded.
  virtual void UserLine(const Run& /*run*/, UserCommand /*command*/, bool /*done*/) {}
  // The run stops with a message.
  virtual void Stopped(const Run& /*run*/, const common::ShortText& /*message*/) {}
};
