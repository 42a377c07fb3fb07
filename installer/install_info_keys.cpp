#include "installer/install_info_keys.h"

#include "installer/script_reading.h"

InstallInfoKeys KeysOf(const common::ShortText& line) {
  InstallInfoKeys keys;
  keys.comment = line.Contains("#");
  keys.dataFile = line.Contains("datafile=");
  keys.installTitle = line.Contains("installtitle=");
  keys.totalBytes = line.Contains("totalbytes=");
  keys.endsSection = (keys.totalBytes ? ValueText(line) : line).Contains("[install info end]");
  return keys;
}
