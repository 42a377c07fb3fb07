#pragma once
// Reading the installation script: every read goes forward through these.

#include <cstdint>

#include "common/short_text.h"
#include "installer/run.h"

// The next line into ScriptLine.
void ReadScriptLine(Run& run);
// Skips bytes up to 32, takes the token (at most 32 bytes examined),
// converts it by ParseWholeNumber and skips the rest of its line.
std::int32_t ReadScriptNumber(Run& run);
// Reads lines until ScriptLine contains the marker; the marker line is
// consumed. Every search ends: at the end of the script (or in front of a
// byte 26), and when a read failure is pending, since reads then neither fail
// again nor advance. The status is left for the caller.
enum class MarkerSearch { kFound, kScriptEnded, kReadFailed };
MarkerSearch SkipToMarker(Run& run, const common::ShortText& marker);
// The same search for a line that passes a test of its own, for a tool that
// reads a script as the installer does; the observer hears only the lines.
MarkerSearch SkipToLine(Run& run, bool (*passes)(const common::ShortText& line));
// The characters after the line's first "=".
common::ShortText ValueText(const common::ShortText& line);
// Leading spaces, an optional sign, then decimal digits or "$" and hex
// digits filling the rest of the text; anything else gives 0.
std::int32_t ParseWholeNumber(const common::ShortText& text);
