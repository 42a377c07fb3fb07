#include "installer/script_markers.h"

bool EndsEntries(const ShortText& line) { return line == "[installscript end]"; }
bool IsDirectoryEntry(const ShortText& line) { return line == "create dir"; }
bool EndsUserScript(const ShortText& line) { return line.Contains("[userscript end]"); }
