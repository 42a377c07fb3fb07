#include "installer/script_markers.h"

bool EndsEntries(const common::ShortText& line) { return line == "[installscript end]"; }
bool IsDirectoryEntry(const common::ShortText& line) { return line == "create dir"; }
bool EndsUserScript(const common::ShortText& line) { return line.Contains("[userscript end]"); }
