#pragma once
// The lines that shape the script's sections, as the installer tells them
// apart; the package tool takes them from here as well.

#include <string_view>

#include "common/short_text.h"

// The script's file, in the package's folder.
inline constexpr std::string_view kScriptFileName = "vlinstal.log";

// The section markers, and the keyword in front of a directory's name: the
// words of the script, for the installer's reading and the package tool's
// writing and checks alike.
inline constexpr std::string_view kInstallInfoBegins = "[install info]";
inline constexpr std::string_view kInstallInfoEnds = "[install info end]";
inline constexpr std::string_view kEntriesBegin = "[installscript]";
inline constexpr std::string_view kEntriesEnd = "[installscript end]";
inline constexpr std::string_view kUserScriptBegins = "[userscript begin]";
inline constexpr std::string_view kUserScriptEnds = "[userscript end]";
inline constexpr std::string_view kDirectoryKeyword = "create dir";

// In the install-script section, whole lines: the end of the entries and the
// keyword in front of a directory's name (any other line names a file).
bool EndsEntries(const common::ShortText& line);
bool IsDirectoryEntry(const common::ShortText& line);
// In the user-script section, anywhere in a line: its end.
bool EndsUserScript(const common::ShortText& line);
// A section's marker is looked for anywhere in a line.
bool HoldsMarker(const common::ShortText& line, std::string_view marker);
