/*
 * Feeds terminal byte sequences to the key decoder and compares the keystrokes it gives back, each
 * a character, a scan code and shift bits. The table tests go through ExpectTable and Decode,
 * which use a new decoder for each row, so no pending prefix leaks from one row into the next.
 * Decode ends the input with TimedOut before it takes the keys. The tests of waiting, elapsed time
 * and byte counts drive a decoder themselves, because they look at its state between steps.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace platform {
// Readable failures: (character, scan, shift bits).
void PrintTo(const KeyStroke& key, std::ostream* out) {
  *out << "(" << int{key.character} << ", " << int{key.scan} << ", 0x" << std::hex << int{key.shiftState} << std::dec << ")";
}
}  // namespace platform

namespace {

using platform::KeyDecoder;
using platform::KeyStroke;
namespace shift = platform::shift;

// The shift bits the rows expect, joined with | when several are held. Shift is expected as the
// left key's bit, since the sequences tell that Shift was held but not on which side.
constexpr std::uint8_t S = shift::kLeftShift;
constexpr std::uint8_t C = shift::kCtrl;
constexpr std::uint8_t A = shift::kAlt;

// Feeds the bytes and ends them as the end of piped input does.
std::vector<KeyStroke> Decode(const std::string& bytes, bool terminal = true) {
  KeyDecoder decoder(terminal);
  // A plain char may be signed; the cast hands over the byte value, so \xc3 arrives as 195 and not
  // as a negative number.
  for (const char byte : bytes) decoder.Feed(static_cast<std::uint8_t>(byte));
  // Settles what is still pending. Without it a row ending in a lone ESC would yield no key, as
  // the decoder would still wait for the rest of a sequence.
  decoder.TimedOut();
  // Keys are taken after the last byte, so the decoder has to queue them in order: "10" must come
  // out as '1' and then '0'.
  std::vector<KeyStroke> keys;
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  return keys;
}

// The bytes are a std::string so that a row can hold a zero byte, as Ctrl+2 does with
// std::string(1, '\0'); a bare literal would end there. Empty keys mean that the input must yield
// nothing.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<KeyStroke> keys;
};

// EXPECT rather than ASSERT lets the rows after a failing one still run, and the name tells which
// row failed.
void ExpectTable(const std::vector<Case>& cases, bool terminal = true) {
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes, terminal), c.keys) << c.name;
}

// Two characters on one US key share its scan code and differ in the Shift bit: ':' is 0x27 with
// Shift, ';' is 0x27 without.
TEST(KeyDecoder, TypedCharactersHaveUsScanCodesAndShift) {
  ExpectTable({
      {"a", "a", {{'a', 30, 0}}},
      {"capital A", "A", {{'A', 30, S}}},
      {"z", "z", {{'z', 44, 0}}},
      {"digits", "10", {{'1', 2, 0}, {'0', 11, 0}}},
      {"space", " ", {{' ', 57, 0}}},
      {"exclamation", "!", {{'!', 2, S}}},
      {"colon and semicolon", ":;", {{':', 0x27, S}, {';', 0x27, 0}}},
      {"braces", "{[", {{'{', 0x1A, S}, {'[', 0x1A, 0}}},
      {"backslash and bar", "\\|", {{'\\', 0x2B, 0}, {'|', 0x2B, S}}},
      {"at sign", "@", {{'@', 3, S}}},
      {"tilde and grave", "~`", {{'~', 0x29, S}, {'`', 0x29, 0}}},
      {"quote", "\"'", {{'"', 0x28, S}, {'\'', 0x28, 0}}},
      {"question mark", "?/", {{'?', 0x35, S}, {'/', 0x35, 0}}},
  });
}

// Enter, Tab and Backspace are control bytes too, yet must come without the Ctrl bit. Other
// control bytes take the scan code of their letter's key: byte 21 is Ctrl+U, scan code 22. On a
// terminal LF is Ctrl+J, so CR LF gives two keys there.
TEST(KeyDecoder, ControlKeys) {
  ExpectTable({
      {"Enter", "\r", {{13, 28, 0}}},
      {"Backspace as DEL", "\x7f", {{8, 14, 0}}},
      {"Backspace as BS", "\b", {{8, 14, 0}}},
      {"Tab", "\t", {{9, 15, 0}}},
      {"Shift+Tab", "\x1b[Z", {{0, 15, S}}},
      {"Ctrl+A", "\x01", {{1, 30, C}}},
      {"Ctrl+U", "\x15", {{21, 22, C}}},
      {"Ctrl+Z", "\x1a", {{26, 44, C}}},
      {"Ctrl+2", std::string(1, '\0'), {{0, 3, C}}},
      {"Ctrl+backslash", "\x1c", {{28, 0x2B, C}}},
      {"Ctrl+J on a terminal", "\n", {{10, 36, C}}},
      {"CR LF on a terminal", "\r\n", {{13, 28, 0}, {10, 36, C}}},
  });
}

// An LF directly after a CR belongs to that CR's Enter; any other LF is an Enter of its own. So CR
// CR LF gives two, and in "\rx\n" the x in between makes the LF count again.
TEST(KeyDecoder, PipedLineEndsAreEnter) {
  const KeyStroke enter{13, 28, 0};
  ExpectTable({
                  {"LF", "\n", {enter}},
                  {"CR LF is one Enter", "\r\nx", {enter, {'x', 45, 0}}},
                  {"LF LF", "\n\n", {enter, enter}},
                  {"CR CR LF", "\r\r\n", {enter, enter}},
                  {"LF after something else", "\rx\n", {enter, {'x', 45, 0}, enter}},
              },
              false);
}

// Different sequences must end in the same scan code, with character 0 for keys that type nothing.
// Keypad digits carry both: "ESC O x" is the character '8' with scan code 72, the one Up has.
TEST(KeyDecoder, CursorAndEditingKeysInEveryTerminalsForm) {
  ExpectTable({
      {"xterm arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {{0, 72, 0}, {0, 80, 0}, {0, 77, 0}, {0, 75, 0}}},
      {"xterm Home End", "\x1b[H\x1b[F", {{0, 71, 0}, {0, 79, 0}}},
      {"application arrows", "\x1bOA\x1bOD", {{0, 72, 0}, {0, 75, 0}}},
      {"application Home End", "\x1bOH\x1bOF", {{0, 71, 0}, {0, 79, 0}}},
      {"VT220 Home Ins Del End", "\x1b[1~\x1b[2~\x1b[3~\x1b[4~", {{0, 71, 0}, {0, 82, 0}, {0, 83, 0}, {0, 79, 0}}},
      {"VT220 PgUp PgDn", "\x1b[5~\x1b[6~", {{0, 73, 0}, {0, 81, 0}}},
      {"rxvt Home End", "\x1b[7~\x1b[8~", {{0, 71, 0}, {0, 79, 0}}},
      {"keypad digit", "\x1bOp\x1bOx", {{'0', 82, 0}, {'8', 72, 0}}},
      {"keypad Enter", "\x1bOM", {{13, 0xE0, 0}}},
  });
}

// The modifier parameter is one more than the sum of 1 for Shift, 2 for Alt and 4 for Ctrl: in
// ";6", 5 is Ctrl and Shift. A single number before a letter is the modifier as well, so "ESC [5A"
// is Ctrl+Up, while "ESC [5~" is PgUp.
TEST(KeyDecoder, ModifiedCursorKeys) {
  ExpectTable({
      {"Shift+Up keeps the code", "\x1b[1;2A", {{0, 72, S}}},
      {"Shift+Del keeps the code", "\x1b[3;2~", {{0, 83, S}}},
      {"Ctrl arrows", "\x1b[1;5A\x1b[1;5B\x1b[1;5D\x1b[1;5C", {{0, 141, C}, {0, 145, C}, {0, 115, C}, {0, 116, C}}},
      {"Ctrl Home End", "\x1b[1;5H\x1b[1;5F", {{0, 119, C}, {0, 117, C}}},
      {"Ctrl PgUp PgDn Ins Del", "\x1b[5;5~\x1b[6;5~\x1b[2;5~\x1b[3;5~",
       {{0, 132, C}, {0, 118, C}, {0, 146, C}, {0, 147, C}}},
      {"Alt arrows", "\x1b[1;3A\x1b[1;3B\x1b[1;3D\x1b[1;3C", {{0, 152, A}, {0, 160, A}, {0, 155, A}, {0, 157, A}}},
      {"Alt Home End", "\x1b[1;3H\x1b[1;3F", {{0, 151, A}, {0, 159, A}}},
      {"Alt PgUp PgDn Ins Del", "\x1b[5;3~\x1b[6;3~\x1b[2;3~\x1b[3;3~",
       {{0, 153, A}, {0, 161, A}, {0, 162, A}, {0, 163, A}}},
      {"Ctrl+Shift: Ctrl's code, both held", "\x1b[1;6C", {{0, 116, C | S}}},
      {"Ctrl+Alt+Shift: Alt's code, all held", "\x1b[1;8D", {{0, 155, A | C | S}}},
      {"older xterm modifier alone", "\x1b[5A", {{0, 141, C}}},
      {"modifier after SS3", "\x1bO5D", {{0, 115, C}}},
      {"rxvt Shift+arrows", "\x1b[a\x1b[d", {{0, 72, S}, {0, 75, S}}},
      {"rxvt Ctrl+arrows", "\x1bOa\x1bOc", {{0, 141, C}, {0, 116, C}}},
      {"rxvt Ctrl suffix", "\x1b[2^\x1b[7^", {{0, 146, C}, {0, 119, C}}},
      {"rxvt Shift suffix", "\x1b[3$\x1b[8$", {{0, 83, S}, {0, 79, S}}},
      {"rxvt Ctrl+Shift suffix", "\x1b[5@", {{0, 132, C | S}}},
  });
}

// F1 to F10 have consecutive codes from 59 plain, 84 with Shift, 94 with Ctrl and 104 with Alt, so
// Shift+F10 is 84 + 9 = 93. F11 and F12 lie outside these runs, at 133 to 140.
TEST(KeyDecoder, FunctionKeys) {
  ExpectTable({
      {"SS3 F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {{0, 59, 0}, {0, 60, 0}, {0, 61, 0}, {0, 62, 0}}},
      {"rxvt F1-F4", "\x1b[11~\x1b[14~", {{0, 59, 0}, {0, 62, 0}}},
      {"Linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[E", {{0, 59, 0}, {0, 60, 0}, {0, 63, 0}}},
      {"F5-F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {{0, 63, 0}, {0, 64, 0}, {0, 65, 0}, {0, 66, 0}, {0, 67, 0}, {0, 68, 0}}},
      {"bare 23~ 24~ are F11 F12", "\x1b[23~\x1b[24~", {{0, 133, 0}, {0, 134, 0}}},
      {"Shift Ctrl Alt F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {{0, 84, S}, {0, 94, C}, {0, 104, A}}},
      {"Ctrl+Shift+F1 is Ctrl's", "\x1b[1;6P", {{0, 94, C | S}}},
      {"Alt over Ctrl", "\x1b[1;7S", {{0, 107, A | C}}},
      {"old SS3 modifier", "\x1bO2P", {{0, 84, S}}},
      {"Shift Ctrl Alt F10", "\x1b[21;2~\x1b[21;5~\x1b[21;3~", {{0, 93, S}, {0, 103, C}, {0, 113, A}}},
      {"Shift F11 F12", "\x1b[23;2~\x1b[24;2~", {{0, 135, S}, {0, 136, S}}},
      {"Ctrl F11 F12", "\x1b[23;5~\x1b[24;5~", {{0, 137, C}, {0, 138, C}}},
      {"Alt F11 F12", "\x1b[23;3~\x1b[24;3~", {{0, 139, A}, {0, 140, A}}},
      {"rxvt Shift+F3 and F10", "\x1b[25~\x1b[34~", {{0, 86, S}, {0, 93, S}}},
      {"rxvt Ctrl+F1, Shift+F12", "\x1b[11^\x1b[24$", {{0, 94, C}, {0, 136, S}}},
      {"rxvt Ctrl+Shift+F3", "\x1b[25^", {{0, 96, C | S}}},
  });
}

// Every special key with every modifier parameter ;2 to ;8 in the xterm
// form, and the rxvt suffixes: the PC code is Alt's over Ctrl's over
// Shift's, while every modifier held still shows in the shift state.
TEST(KeyDecoder, EverySpecialKeyWithEveryModifier) {
  struct Key {
    const char* name;
    std::string prefix, final;  // the sequence is prefix + ";m" + final
    int rxvt;                   // the number of rxvt's "CSI n ^", 0 for none
    // The scan code for each modifier. Cursor and editing keys have the same code plain and
    // shifted, so just the shift bits tell Shift+Up from Up; F1 changes from 59 to 84.
    std::uint8_t plain, shifted, ctrl, alt;
  };
  const std::vector<Key> keys = {
      {"Up", "\x1b[1", "A", 0, 72, 72, 141, 152},     {"Down", "\x1b[1", "B", 0, 80, 80, 145, 160},
      {"Right", "\x1b[1", "C", 0, 77, 77, 116, 157},  {"Left", "\x1b[1", "D", 0, 75, 75, 115, 155},
      {"Home", "\x1b[1", "H", 7, 71, 71, 119, 151},   {"End", "\x1b[1", "F", 8, 79, 79, 117, 159},
      {"Ins", "\x1b[2", "~", 2, 82, 82, 146, 162},    {"Del", "\x1b[3", "~", 3, 83, 83, 147, 163},
      {"PgUp", "\x1b[5", "~", 5, 73, 73, 132, 153},   {"PgDn", "\x1b[6", "~", 6, 81, 81, 118, 161},
      {"F1", "\x1b[1", "P", 11, 59, 84, 94, 104},     {"F2", "\x1b[1", "Q", 12, 60, 85, 95, 105},
      {"F3", "\x1b[1", "R", 13, 61, 86, 96, 106},     {"F4", "\x1b[1", "S", 14, 62, 87, 97, 107},
      {"F5", "\x1b[15", "~", 15, 63, 88, 98, 108},    {"F6", "\x1b[17", "~", 17, 64, 89, 99, 109},
      {"F7", "\x1b[18", "~", 18, 65, 90, 100, 110},   {"F8", "\x1b[19", "~", 19, 66, 91, 101, 111},
      {"F9", "\x1b[20", "~", 20, 67, 92, 102, 112},   {"F10", "\x1b[21", "~", 21, 68, 93, 103, 113},
      {"F11", "\x1b[23", "~", 23, 133, 135, 137, 139}, {"F12", "\x1b[24", "~", 24, 134, 136, 138, 140},
  };
  for (const Key& key : keys) {
    // Starts at 1, the parameter for no modifier: the long form "ESC [1;1A" must give the plain
    // key as well.
    for (int m = 1; m <= 8; ++m) {
      const int held = m - 1;  // 1 Shift, 2 Alt, 4 Ctrl
      // The order of the tests is the precedence. For m = 7, held is 6, Alt and Ctrl: F4 gets
      // Alt's code 107, while bits keeps both A and C.
      const std::uint8_t code = (held & 2) ? key.alt : (held & 4) ? key.ctrl : (held & 1) ? key.shifted : key.plain;
      const auto bits = static_cast<std::uint8_t>(((held & 1) ? S : 0) | ((held & 2) ? A : 0) | ((held & 4) ? C : 0));
      const std::string bytes = key.prefix + ";" + std::to_string(m) + key.final;
      EXPECT_EQ(Decode(bytes), (std::vector<KeyStroke>{{0, code, bits}})) << key.name << " ;" << m;
    }
    // The arrows have no numbered rxvt form; their letter forms are checked in
    // RxvtArrowsAndTheMultiplexersForms.
    if (key.rxvt == 0) continue;
    const std::string n = "\x1b[" + std::to_string(key.rxvt);
    EXPECT_EQ(Decode(n + "~"), (std::vector<KeyStroke>{{0, key.plain, 0}})) << key.name << " rxvt";
    EXPECT_EQ(Decode(n + "^"), (std::vector<KeyStroke>{{0, key.ctrl, C}})) << key.name << " rxvt Ctrl";
    EXPECT_EQ(Decode(n + "$"), (std::vector<KeyStroke>{{0, key.shifted, S}})) << key.name << " rxvt Shift";
    // Ctrl outranks Shift in the suffix form too: "ESC [11@" is F1 with Ctrl's code 94 and both
    // bits set.
    EXPECT_EQ(Decode(n + "@"), (std::vector<KeyStroke>{{0, key.ctrl, C | S}})) << key.name << " rxvt Ctrl+Shift";
  }
}

// rxvt's arrows: Shift as "CSI a" to "CSI d", Ctrl as "SS3 a" to "SS3 d";
// tmux and screen send the VT220 and xterm forms, the application forms too.
TEST(KeyDecoder, RxvtArrowsAndTheMultiplexersForms) {
  // Case and introducer both matter: "ESC [a" is Shift+Up, "ESC Oa" is Ctrl+Up and "ESC OA" is
  // plain Up. A second bracket turns the A of Up into F1. The numbers of the shifted function keys
  // skip 27 and 30, so 26 is F4 and 28 is F5.
  ExpectTable({
      {"rxvt Shift+arrows", "\x1b[a\x1b[b\x1b[c\x1b[d", {{0, 72, S}, {0, 80, S}, {0, 77, S}, {0, 75, S}}},
      {"rxvt Ctrl+arrows", "\x1bOa\x1bOb\x1bOc\x1bOd", {{0, 141, C}, {0, 145, C}, {0, 116, C}, {0, 115, C}}},
      {"tmux Home End", "\x1b[1~\x1b[4~", {{0, 71, 0}, {0, 79, 0}}},
      {"tmux application arrows", "\x1bOB\x1bOC", {{0, 80, 0}, {0, 77, 0}}},
      {"tmux F1 and Ctrl+F1", "\x1bOP\x1b[1;5P", {{0, 59, 0}, {0, 94, C}}},
      {"Linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {{0, 59, 0}, {0, 60, 0}, {0, 61, 0}, {0, 62, 0}, {0, 63, 0}}},
      {"rxvt Shift+F3 to Shift+F10", "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
       {{0, 86, S}, {0, 87, S}, {0, 88, S}, {0, 89, S}, {0, 90, S}, {0, 91, S}, {0, 92, S}, {0, 93, S}}},
  });
}

// ESC before a letter or digit is Alt with it; before a space, Enter or a UTF-8 character it is a
// key of its own. At the end of input "ESC [" falls apart into two keys, "ESC O" becomes Alt+O,
// and a sequence with parameters is dropped. Literals such as "\x1b" "a" are split because a hex
// escape would take the a as another digit.
TEST(KeyDecoder, EscapeAndAlt) {
  const KeyStroke esc{27, 1, 0};
  ExpectTable({
      {"lone ESC", "\x1b", {esc}},
      {"ESC ESC", "\x1b\x1b", {esc, esc}},
      {"ESC then space", "\x1b ", {esc, {' ', 57, 0}}},
      {"ESC then Enter", "\x1b\r", {esc, {13, 28, 0}}},
      {"ESC then a sequence", "\x1b\x1b[A", {esc, {0, 72, 0}}},
      {"ESC then a UTF-8 character", "\x1b\xc3\xbc", {esc, {129, 0x1A, 0}}},
      {"ESC [ alone", "\x1b[", {esc, {'[', 0x1A, 0}}},
      {"ESC O alone is Alt+O", "\x1bO", {{0, 24, A | S}}},
      {"unfinished sequence dropped", "\x1b[1;5", {}},
      {"Alt+letter", "\x1b" "a\x1bz", {{0, 30, A}, {0, 44, A}}},
      {"Alt+capital", "\x1bQ", {{0, 16, A | S}}},
      {"Alt+digits", "\x1b" "1\x1b" "9\x1b" "0", {{0, 120, A}, {0, 128, A}, {0, 129, A}}},
      {"Alt+- and Alt+=", "\x1b-\x1b=", {{0, 130, A}, {0, 131, A}}},
  });
}

// ESC may be a key or the start of a sequence, so until the timeout the decoder must report it as
// pending and offer no key.
TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
  KeyDecoder decoder(true);
  decoder.Feed(27);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_FALSE(decoder.HasKey());
  decoder.TimedOut();
  EXPECT_FALSE(decoder.Pending());
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_EQ(decoder.TakeKey(), (KeyStroke{27, 1, 0}));
}

// The caller's clock: 49 ms after the last byte a prefix still waits, at
// 50 ms it ends, however the time is cut up.
TEST(KeyDecoder, APrefixEndsWhenFiftyMillisecondsHavePassedSinceItsLastByte) {
  const KeyStroke esc{27, 1, 0};
  struct Step {
    // Empty bytes let time pass without restarting the wait, which is how the cases cut one wait
    // into pieces.
    std::string bytes;  // fed, then the time passes
    int ms;
  };
  struct TimedCase {
    const char* name;
    std::vector<Step> steps;
    bool pending;
    std::vector<KeyStroke> keys;
  };
  // Only the gap since the last byte counts: three gaps of 40 ms still make Ctrl+Left. Once "ESC
  // [1;" has been dropped at 50 ms, the late "5D" is read as the typed characters 5 and D.
  const std::vector<TimedCase> cases = {
      {"ESC, 49 ms", {{"\x1b", 49}}, true, {}},
      {"ESC, 50 ms", {{"\x1b", 50}}, false, {esc}},
      {"ESC, 49 ms in pieces", {{"\x1b", 20}, {"", 29}}, true, {}},
      {"ESC, 50 ms in pieces", {{"\x1b", 20}, {"", 29}, {"", 1}}, false, {esc}},
      {"a letter at 49 ms is Alt with it", {{"\x1b", 49}, {"a", 0}}, false, {{0, 30, A}}},
      {"a letter at 50 ms is a key of its own", {{"\x1b", 50}, {"a", 0}}, false, {esc, {'a', 30, 0}}},
      {"each byte restarts the wait", {{"\x1b", 40}, {"[", 40}, {"1;", 40}, {"5D", 0}}, false, {{0, 115, C}}},
      {"an unfinished sequence is dropped at 50 ms", {{"\x1b[1;", 50}, {"5D", 0}}, false, {{'5', 6, 0}, {'D', 32, S}}},
      {"ESC [ at 50 ms is Esc and [", {{"\x1b[", 50}}, false, {esc, {'[', 0x1A, 0}}},
      {"time before the ESC does not count", {{"", 200}, {"\x1b", 49}}, true, {}},
  };
  for (const TimedCase& c : cases) {
    KeyDecoder decoder(true);
    for (const Step& step : c.steps) {
      for (const char byte : step.bytes) decoder.Feed(static_cast<std::uint8_t>(byte));
      decoder.TimePassed(step.ms);
    }
    EXPECT_EQ(decoder.Pending(), c.pending) << c.name;
    // No TimedOut here, unlike in Decode: the keys must have been settled by the bytes and the
    // passed time alone.
    std::vector<KeyStroke> keys;
    while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
    EXPECT_EQ(keys, c.keys) << c.name;
  }
  KeyDecoder decoder(true);
  decoder.Feed(27);
  decoder.TimePassed(49);
  // 50 ms less the 49 already passed leaves 1 for the caller to wait.
  EXPECT_EQ(decoder.WaitLeft(), 1);
}

// A character gets its code page 437 byte and a scan code; one with no such byte is dropped. The
// arrow and the note have glyphs at 27 and 13 in that code page, but mapping them would forge Esc
// and Enter. After a broken form the next good byte still counts, as the 'a' rows show.
TEST(KeyDecoder, Utf8BecomesCodePage437) {
  ExpectTable({
      {"umlauts", "\xc3\xbc\xc3\xa4\xc3\xb6", {{129, 0x1A, 0}, {132, 0x28, 0}, {148, 0x27, 0}}},
      {"capital umlauts carry Shift", "\xc3\x9c\xc3\x84\xc3\x96", {{154, 0x1A, S}, {142, 0x28, S}, {153, 0x27, S}}},
      {"sharp s", "\xc3\x9f", {{225, 0x0C, 0}}},
      {"section sign", "\xc2\xa7", {{21, 0x04, S}}},
      {"other letters get a key", "\xc3\xa9\xc3\x89", {{130, 0x56, 0}, {144, 0x56, S}}},
      {"euro sign lacks a byte", "x\xe2\x82\xacy", {{'x', 45, 0}, {'y', 21, 0}}},
      {"arrow glyph is not Esc", "\xe2\x86\x90", {}},
      {"note glyph is not Enter", "\xe2\x99\xaa", {}},
      {"cut-off character", "\xc3" "a", {{'a', 30, 0}}},
      {"overlong form", "\xc0\x80" "a", {{'a', 30, 0}}},
      {"stray continuation bytes", "\x80\xbf" "a", {{'a', 30, 0}}},
  });
}

// A sequence that is complete but unknown is swallowed up to its final byte, and the letter after
// it shows that normal decoding has resumed. A control byte or ESC inside a sequence abandons it
// and is then decoded itself, so "ESC [12" followed by byte 1 gives Ctrl+A.
TEST(KeyDecoder, GarbageIsDroppedWithoutStalling) {
  ExpectTable({
      {"unknown number", "\x1b[99~a", {{'a', 30, 0}}},
      {"device report", "\x1b[?1;2cb", {{'b', 48, 0}}},
      {"cursor position report", "\x1b[24;80Rc", {{'c', 46, 0}}},
      {"too many numbers", "\x1b[1;2;3Ad", {{'d', 32, 0}}},
      {"modifier out of range", "\x1b[1;99A", {}},
      {"over-long sequence", "\x1b[" + std::string(200, '1') + "Ae", {{'e', 18, 0}}},
      {"control byte inside", "\x1b[12\x01", {{1, 30, C}}},
      {"ESC inside a sequence", "\x1b[1\x1b[B", {{0, 80, 0}}},
      {"Linux console prefix, wrong letter", "\x1b[[Zf", {{'f', 33, 0}}},
  });
}

TEST(KeyDecoder, EachKeystrokeAccountsForItsBytes) {
  struct Accounting {
    std::string bytes;
    std::vector<std::size_t> rawBytes;
  };
  // The counts of a row add up to the bytes fed. In the fourth row one stray byte, five of the
  // unknown sequence and the 'a' make 7; when "ESC [" splits into two keys, each accounts for one
  // byte.
  const std::vector<Accounting> cases = {
      {"x\x1b[Ay", {1, 3, 1}},
      {"\x1b ", {1, 1}},
      {"\x1b[", {1, 1}},
      {"\x80\x1b[99~a", {7}},     // dropped bytes go with the next keystroke
      {"\xc3\xbc\x1b" "a", {2, 2}},
      {"\x1b[1\x01", {4}},
  };
  for (const Accounting& c : cases) {
    KeyDecoder decoder(true);
    for (const char byte : c.bytes) decoder.Feed(static_cast<std::uint8_t>(byte));
    decoder.TimedOut();
    std::vector<std::size_t> counts;
    while (decoder.HasKey()) counts.push_back(decoder.TakeDecoded().rawBytes);
    EXPECT_EQ(counts, c.rawBytes) << c.bytes;
  }
}

TEST(KeyDecoder, ForgettingDroppedBytesKeepsThePendingPrefix) {
  KeyDecoder decoder(true);
  for (const char byte : std::string("\x80\x80\x80\x1b[1")) decoder.Feed(static_cast<std::uint8_t>(byte));
  EXPECT_EQ(decoder.UnclaimedBytes(), 6u);
  // Six bytes are unclaimed, three stray and three of the prefix "ESC [1". Asking for 100 must
  // remove just the stray ones, or the 'A' fed next could not complete Up with its full count of
  // 4.
  decoder.ForgetUnclaimed(100);
  EXPECT_EQ(decoder.UnclaimedBytes(), 3u);
  decoder.Feed('A');
  ASSERT_TRUE(decoder.HasKey());
  const KeyDecoder::Decoded up = decoder.TakeDecoded();
  EXPECT_EQ(up.key, (KeyStroke{0, 72, 0}));
  EXPECT_EQ(up.rawBytes, 4u);
}

}  // namespace
