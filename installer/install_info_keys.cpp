/*
 * Sorts one install-info line into independent flags, so several can be set at once.
 */
#include "installer/install_info_keys.h"

#include "installer/script_markers.h"
#include "installer/script_reading.h"

InstallInfoKeys KeysOf(const common::ShortText& line) {
  InstallInfoKeys keys;
  keys.comment = line.Contains(kCommentMark);
  keys.dataFile = line.Contains(kDataFileKey);
  keys.installTitle = line.Contains(kInstallTitleKey);
  keys.totalBytes = line.Contains(kTotalBytesKey);
  // "totalbytes=5[install info end]" is cut to "5[install info end]" and still ends the section.
  keys.endsSection = (keys.totalBytes ? ValueText(line) : line).Contains(kInstallInfoEnds);
  return keys;
}
