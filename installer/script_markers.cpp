/*
 * Entry-section lines are compared whole, so a name merely containing the end marker stays an
 * entry; HoldsMarker searches inside the line.
 */
#include "installer/script_markers.h"

bool EndsEntries(const common::ShortText& line) { return line == kEntriesEnd; }
bool IsDirectoryEntry(const common::ShortText& line) { return line == kDirectoryKeyword; }
bool EndsUserScript(const common::ShortText& line) { return HoldsMarker(line, kUserScriptEnds); }
bool HoldsMarker(const common::ShortText& line, std::string_view marker) { return line.Contains(marker); }
