// The compact name tables against a plain model of the rule, over enough
// names that their pages split many times and names are taken out of full
// pages: a listed folder finds every spelling by the rule of name_rule.h; a
// folder of the run's own finds each name in the spelling it was made in,
// whatever the spelling asked, but for a name too long to keep its letters:
// that one is found as made, and for another spelling the table says it
// cannot tell.

#include "platform/name_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/name_rule.h"

namespace {

using platform::NameTable;

// A DOS name from a number, with letters of both cases, an accented letter
// now and then (CP437 132 and 142 are one key), and now and then long.
std::string DosName(std::uint32_t number, std::uint32_t cases) {
  std::string name = "n" + std::to_string(number) + (number % 7 == 0 ? "\x84" : "") +
                     (number % 11 == 0 ? "-a-name-longer-than-its-letters" : "") + ".dat";
  for (std::size_t i = 0; i < name.size(); ++i)
    if (((cases >> (i % 32)) & 1U) != 0) name[i] = static_cast<char>(platform::Cp437Upper(static_cast<std::uint8_t>(name[i])));
  return name;
}

// The model: each key's spellings (host forms) with their kinds.
using Model = std::map<std::string, std::map<std::string, NameTable::Kind>>;

void ExpectAsTheModel(const NameTable& table, const Model& model, bool spelled, const std::string& asked) {
  const std::string key = platform::DosUpper(asked);
  std::string host;
  NameTable::Kind kind{};
  const NameTable::Answer answer = table.Find(asked, key, host, kind);
  const auto it = model.find(key);
  if (it == model.end() || it->second.empty()) {
    EXPECT_EQ(answer, NameTable::Answer::kMissing) << asked;
    return;
  }
  const std::string exact = platform::Cp437ToUtf8(asked);
  if (!spelled && asked.size() > 31 && !it->second.contains(exact)) {
    EXPECT_EQ(answer, NameTable::Answer::kAsk) << asked;
    return;
  }
  const auto found = platform::SpellingFound(it->second, exact, [](const auto& spelling) -> const std::string& {
    return spelling.first;
  });
  ASSERT_EQ(answer, NameTable::Answer::kFound) << asked;
  EXPECT_EQ(host, found->first) << asked;
  EXPECT_EQ(kind, found->second) << asked;
}

TEST(NameTable, AnswersAsTheRuleThroughSplitsAndRemovals) {
  constexpr std::uint32_t kNames = 30000;
  for (const bool spelled : {true, false}) {
    NameTable table(spelled);
    Model model;
    std::mt19937 random(spelled ? 1 : 2);
    const auto add = [&](const std::string& dos, NameTable::Kind kind) {
      const std::string host = platform::Cp437ToUtf8(dos);
      table.Add(platform::DosUpper(dos), host, kind);
      model[platform::DosUpper(dos)].try_emplace(host, kind);
    };
    for (std::uint32_t i = 0; i < kNames; ++i) {
      const auto kind = i % 3 == 0 ? NameTable::Kind::kFolder : NameTable::Kind::kFile;
      add(DosName(i, random()), kind);
      // A listed folder may hold several spellings of one key.
      if (spelled && i % 5 == 0) add(DosName(i, random()), NameTable::Kind::kOther);
    }
    // Some names taken out again, and one added twice (nothing changes).
    for (std::uint32_t i = 0; i < kNames; i += 4) {
      auto& spellings = model[platform::DosUpper(DosName(i, 0))];
      if (spellings.empty()) continue;
      const std::string host = spellings.begin()->first;
      table.Remove(platform::DosUpper(DosName(i, 0)), host);
      spellings.erase(spellings.begin());
    }
    const std::string again = platform::Utf8ToCp437(model.rbegin()->second.begin()->first).value();
    add(again, NameTable::Kind::kLink);
    std::size_t names = 0;
    for (const auto& [key, spellings] : model) names += spellings.size();
    EXPECT_EQ(table.Size(), names);

    for (std::uint32_t i = 0; i < kNames + 100; ++i) {
      const auto& spellings = model[platform::DosUpper(DosName(i, 0))];
      for (const auto& [host, kind] : spellings) ExpectAsTheModel(table, model, spelled, *platform::Utf8ToCp437(host));
      ExpectAsTheModel(table, model, spelled, DosName(i, random()));
    }
  }
}

}  // namespace
