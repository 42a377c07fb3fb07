/*
 * Runs the installer's script readers and ModelScript in lockstep over the same bytes.
 * CheckScriptReading splits the input, writes the script part into the folder that becomes drive
 * C:, and opens it through a Run. Step then performs one operation on both sides, compares their
 * answers, and has CompareState compare what is pending and whether the lines have ended. Each
 * side keeps its own position, so the first difference is kept in fault and ends the run.
 */
#pragma once
// The script reading operations on arbitrary bytes, step by step against the
// plain model of the reading rules. The input's first byte gives how many of
// the following bytes are operations; the rest is the script. Returns an
// empty text when the installer and the model agree throughout, else what
// differed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/script_model.h"
#include "installer/run.h"
#include "installer/script_markers.h"
#include "installer/script_reading.h"
#include "platform/machine.h"

namespace vlfuzz {

inline constexpr std::string_view kMarkers[] = {kInstallInfoBegins, kInstallInfoEnds,  kEntriesBegin,
                                                kEntriesEnd,        kUserScriptBegins, kUserScriptEnds};

inline std::string Printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && c != '\\') {
      out.push_back(c);
    } else {
      static const char* const kHex = "0123456789abcdef";
      out += "\\x";
      out.push_back(kHex[byte >> 4U]);
      out.push_back(kHex[byte & 15U]);
    }
  }
  return out;
}

struct ScriptReadingCheck {
  Run& run;
  ModelScript model;
  std::string fault;

  // The message is only put together when the two differ.
  template <typename Message>
  void Same(bool equal, Message&& message) {
    // Keeps the first difference, since later ones may merely follow from the two sides having
    // drifted apart.
    if (!equal && fault.empty()) fault = message();
  }
  void CompareLine(const char* step, const std::string& expected) {
    Same(run.ScriptLine == expected, [&] {
      return std::string(step) + ": line \"" + Printable(run.ScriptLine.View()) + "\", expected \"" +
             Printable(expected) + "\"";
    });
  }
  void CompareState(const char* step) {
    Same(run.PendingIo.code == model.pending, [&] {
      return std::string(step) + ": pending " + std::to_string(run.PendingIo.code) + ", expected " +
             std::to_string(model.pending);
    });
    // The model's LinesEnded looks at the position alone and ignores a pending failure, so the two
    // are compared just when nothing is pending.
    if (model.pending == 0)
      Same(run.InstallScript.LinesEnded() == model.LinesEnded(), [&] {
        return std::string(step) + ": lines ended " + std::to_string(run.InstallScript.LinesEnded()) + " at byte " +
               std::to_string(model.pos);
      });
  }

  void Line() {
    ReadScriptLine(run);
    CompareLine("ReadScriptLine", model.ReadLine());
  }
  void Number() {
    const std::int32_t got = ReadScriptNumber(run);
    const std::int32_t expected = model.ReadNumber();
    // A failed read gives 0 in the model too, so this cannot tell 12x from 0; the pending code,
    // 106 against 0, does that in CompareState.
    Same(got == expected,
         [&] { return "ReadScriptNumber: " + std::to_string(got) + ", expected " + std::to_string(expected); });
  }
  void Search(std::string_view marker) {
    const MarkerSearch got = SkipToMarker(run, common::ShortText(marker));
    std::string line;
    const ModelSearch expected = model.SkipTo(marker, line);
    // The two enums are compared by number, so their enumerators must stay in the same order.
    Same(static_cast<int>(got) == static_cast<int>(expected), [&] {
      return "SkipToMarker(" + std::string(marker) + "): " + std::to_string(static_cast<int>(got)) + ", expected " +
             std::to_string(static_cast<int>(expected));
    });
    if (expected == ModelSearch::kFound) CompareLine("SkipToMarker", line);
  }
  void Values() {
    const std::string line = run.ScriptLine.Str();
    const std::size_t equals = line.find('=');
    // The value starts after the first equals sign: a=b=c gives b=c. A line without one is left
    // out of this comparison.
    if (equals != std::string::npos)
      Same(ValueText(run.ScriptLine) == std::string_view(line).substr(equals + 1),
           [&] { return "ValueText(\"" + Printable(line) + "\")"; });
    const std::int32_t got = ParseWholeNumber(run.ScriptLine);
    const std::int32_t expected = ModelParse(line).value_or(0);
    Same(got == expected, [&] {
      return "ParseWholeNumber(\"" + Printable(line) + "\"): " + std::to_string(got) + ", expected " +
             std::to_string(expected);
    });
  }
  void Status() {
    // Clears the model's pending code as well as comparing it; until then the model's reads return
    // at once without moving.
    Same(run.PendingIo.Read() == model.ReadStatus(), [] { return std::string("status read"); });
  }

  void Step(std::uint8_t op) {
    switch (op % 5) {
      case 0: Line(); break;
      case 1: Number(); break;
      // For op 17, 17 % 5 = 2 selects the search and 17 / 5 = 3 selects kEntriesEnd.
      case 2: Search(kMarkers[(op / 5) % 6]); break;
      case 3: Status(); break;
      default: Values(); break;
    }
    CompareState("after operation");
  }
};

// folder: an existing host folder the script file may be written into.
inline std::string CheckScriptReading(const std::uint8_t* data, std::size_t size, const std::string& folder) {
  if (size == 0) return {};
  // Ten bytes starting with 40 give 40 % 32 = 8 operations and one script byte; the cap at size -
  // 1 keeps a short input from being read past its end.
  const std::size_t opCount = std::min<std::size_t>(data[0] % 32, size - 1);
  const std::string_view ops(reinterpret_cast<const char*>(data) + 1, opCount);
  const std::string_view script(reinterpret_cast<const char*>(data) + 1 + opCount, size - 1 - opCount);
  {
    // Truncating drops what a longer earlier script left in a reused folder, and the enclosing
    // block closes the file before the installer opens it.
    std::ofstream out(folder + "/vlinstal.log", std::ios::binary | std::ios::trunc);
    out.write(script.data(), static_cast<std::streamsize>(script.size()));
    if (!out) return "cannot write the script into " + folder;
  }

  std::string error;
  auto table = platform::DriveTable::Parse(("C=" + folder).c_str(), folder, error);
  if (!table) return "drive table: " + error;
  platform::MachineSetup setup;
  setup.drives = *table;
  setup.hostCwd = folder;
  setup.input = platform::MemoryInput("");
  auto machine = platform::Machine::Start(std::move(setup), error);
  if (!machine) return "machine: " + error;

  Run run(*machine);
  run.InstallScript.Assign(kScriptFileName);
  run.InstallScript.OpenRead();
  if (run.PendingIo.Read() != 0) return "the script would not open";

  ScriptReadingCheck check{run, ModelScript{script}, {}};
  for (const char op : ops) {
    check.Step(static_cast<std::uint8_t>(op));
    if (!check.fault.empty()) return check.fault;
  }
  // Then line by line to the end and past it: every read there is empty.
  check.Status();
  // A model read passes at least one byte unless it stands at the end or at a byte 26, so size + 3
  // reads are enough to get there: for the two bytes ab, the first read takes both and four more
  // follow.
  for (std::size_t i = 0; i <= script.size() + 2 && check.fault.empty(); ++i) check.Step(0);
  return check.fault;
}

}  // namespace vlfuzz
