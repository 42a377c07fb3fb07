#pragma once
// What one line of the install-info section means to the installer, apart
// from acting on it: the installer's reading and the package tool's check
// both take it from here.

#include <string_view>

#include "common/short_text.h"

// The keys of the section, and the mark that makes a line a comment.
inline constexpr std::string_view kDataFileKey = "datafile=";
inline constexpr std::string_view kInstallTitleKey = "installtitle=";
inline constexpr std::string_view kTotalBytesKey = "totalbytes=";
inline constexpr std::string_view kCommentMark = "#";

// A comment's keys are found as well, for a tool to tell of; the installer
// passes the line over.
struct InstallInfoKeys {
  bool comment = false;  // the line holds "#": nothing else on it counts
  bool dataFile = false;
  bool installTitle = false;
  bool totalBytes = false;
  // Tested after a totalbytes= line has been cut to its value, so that an
  // end marker before that key does not end the section.
  bool endsSection = false;
};

// Each key is found anywhere in the line, and a line may hold several; each
// value is the text after the line's first "=".
InstallInfoKeys KeysOf(const common::ShortText& line);
