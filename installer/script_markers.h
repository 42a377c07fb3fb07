#pragma once
// The lines that shape the script's sections, as the installer tells them
// apart; the package tool takes them from here as well.

#include "common/short_text.h"

// In the install-script section, whole lines: the end of the entries and the
// keyword in front of a directory's name (any other line names a file).
bool EndsEntries(const common::ShortText& line);
bool IsDirectoryEntry(const common::ShortText& line);
// In the user-script section, anywhere in a line: its end.
bool EndsUserScript(const common::ShortText& line);
