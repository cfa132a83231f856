/*
 * Checks how the bytes of a terminal become key codes. A table case is fed to a fresh decoder one
 * byte at a time, followed by a pause, and the collected keys are compared. The decoder keeps its
 * state between bytes, so an escape sequence or a UTF-8 character can be spread over several
 * calls. The pause settles what is unfinished: a lone Escape becomes a key, a sequence cut short
 * is dropped.
 */
#include "key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>

#include "key_codes.hpp"

namespace {

// One row of the table. Name ends up in the name of the test, where googletest wants letters,
// digits and underscores and no duplicates.
struct DecodeCase {
  const char* Name;
  std::string Bytes;
  std::string Keys;
};

// googletest finds this by the type of its argument and prints the name of a failed case instead
// of the bytes of the struct.
void PrintTo(const DecodeCase& value, std::ostream* out) { *out << value.Name; }

// Byte by byte, as the finest split of the input into reads, then a pause.
std::string Decode(const std::string& bytes) {
  KeyDecoder decoder;
  std::string keys;
  for (char byte : bytes) DecodeByte(decoder, byte, keys);
  // A trailing Escape may still begin a sequence, so the decoder holds it back until the pause;
  // without this call it would be missing from the keys.
  DecodePause(decoder, keys);
  return keys;
}

// Takes int because a value such as 0x84 does not fit a signed char and could not stand in a
// braced list of char.
std::string Bytes(std::initializer_list<int> codes) {
  std::string bytes;
  for (int code : codes) bytes.push_back(static_cast<char>(code));
  return bytes;
}

// A control byte or a second Escape inside a sequence abandons it and is then decoded by itself,
// so ESC [ 1 CR gives just Enter. An unknown sequence is swallowed up to its last byte, lest its
// rest appear as typed text. A UTF-8 character becomes one byte of the code page, C3 A4 to 84, or
// nothing if it has no place in the upper half.
const DecodeCase kDecodeCases[] = {
    {"PlainCharacters", "aZ9.", "aZ9."},
    {"CarriageReturnIsEnter", "\r", kEnter},
    {"LineFeedIsEnter", "\n", kEnter},
    {"DeleteByteIsBackspace", "\x7f", kBackspace},
    {"ControlHIsBackspace", "\b", kBackspace},
    {"TypedZeroIsDropped", std::string(1, '\0') + "a", "a"},
    {"LoneEscapeAtThePause", "\x1b", kEscape},
    {"EscapeThenOrdinaryKey", "\x1bj", kEscape + "j"},
    {"EscapeThenEnter", "\x1b\r", kEscape + kEnter},
    {"TwoEscapes", "\x1b\x1b", kEscape + kEscape},
    {"EscapeThenArrow", "\x1b\x1b[A", kEscape + kUp},
    {"UpCsi", "\x1b[A", kUp},
    {"DownCsi", "\x1b[B", kDown},
    {"RightCsi", "\x1b[C", kRight},
    {"LeftCsi", "\x1b[D", kLeft},
    {"UpSs3", "\x1bOA", kUp},
    {"DownSs3", "\x1bOB", kDown},
    {"RightSs3", "\x1bOC", kRight},
    {"LeftSs3", "\x1bOD", kLeft},
    {"HomeCsiH", "\x1b[H", kHome},
    {"HomeTilde1", "\x1b[1~", kHome},
    {"HomeSs3", "\x1bOH", kHome},
    {"HomeTilde7", "\x1b[7~", kHome},
    {"EndCsiF", "\x1b[F", kEnd},
    {"EndTilde4", "\x1b[4~", kEnd},
    {"EndSs3", "\x1bOF", kEnd},
    {"EndTilde8", "\x1b[8~", kEnd},
    {"Insert", "\x1b[2~", kInsert},
    {"Delete", "\x1b[3~", kDelete},
    {"PageUp", "\x1b[5~", kPageUp},
    {"PageDown", "\x1b[6~", kPageDown},
    {"F1ToF4Ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", FunctionKey(1) + FunctionKey(2) + FunctionKey(3) + FunctionKey(4)},
    {"F1ToF4Tilde", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
     FunctionKey(1) + FunctionKey(2) + FunctionKey(3) + FunctionKey(4)},
    {"F5ToF10Tilde", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     FunctionKey(5) + FunctionKey(6) + FunctionKey(7) + FunctionKey(8) + FunctionKey(9) + FunctionKey(10)},
    {"F1ToF5LinuxConsole", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     FunctionKey(1) + FunctionKey(2) + FunctionKey(3) + FunctionKey(4) + FunctionKey(5)},
    {"FastTypistInOneRead", "ab\x1b[Dc\x1b[3~\r", "ab" + kLeft + "c" + kDelete + kEnter},
    {"UnknownTildeKeySwallowed", "\x1b[99~x", "x"},
    {"ModifiedKeySwallowed", "\x1b[1;5Cx", "x"},
    {"PasteMarkerSwallowed", "\x1b[200~ok\x1b[201~", "ok"},
    // The terminal's answer to a question for the cursor position that came
    // too late: no key, its Escape least of all.
    {"CursorPositionAnswerSwallowed", "a\x1b[24;80Rb\x1b[1;1R", "ab"},
    {"UnknownSs3Swallowed", "\x1bOxy", "y"},
    {"UnknownLinuxKeySwallowed", "\x1b[[Zy", "y"},
    {"ControlByteBreaksASequence", "\x1b[1\r", kEnter},
    {"EscapeBreaksASequence", "\x1b[\x1b[B", kDown},
    {"SequenceCutShortByThePause", "\x1b[1", ""},
    {"IntroducerCutShortByThePause", "\x1bO", ""},
    {"Utf8UmlautToCodePage", "\xc3\xa4\xc3\x96\xc3\x9f", Bytes({0x84, 0x99, 0xE1})},
    {"Utf8BoxDrawingToCodePage", "\xe2\x96\x91\xe2\x95\x90", Bytes({0xB0, 0xCD})},
    {"Utf8NoBreakSpaceToCodePage", "\xc2\xa0", Bytes({0xFF})},
    {"Utf8OutsideTheCodePageIgnored", "\xe2\x82\xac\xf0\x9f\x98\x80x", "x"},
    {"Utf8LowerHalfGlyphIgnored",
     "\xe2\x98\xba"
     "x",
     "x"},
    {"StrayContinuationByteIgnored", "\xa4x", "x"},
    {"BrokenUtf8KeepsTheBreakingByte", "\xc3x", "x"},
    {"Utf8CutShortByThePause", "\xe2\x96", ""},
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheKeyCodes) { EXPECT_EQ(Decode(GetParam().Bytes), GetParam().Keys); }

// The lambda names the tests after their cases; otherwise they would be numbered.
INSTANTIATE_TEST_SUITE_P(Bytes, DecodeTest, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.Name; });

TEST(DecoderHoldsTest, HoldsOnlyWhileAKeyIsUnfinished) {
  KeyDecoder decoder;
  std::string keys;
  DecodeByte(decoder, '\x1b', keys);
  DecodeByte(decoder, '[', keys);
  // After ESC [ the next byte decides which key it is, so nothing has been delivered yet.
  EXPECT_TRUE(DecoderHolds(decoder));
  DecodeByte(decoder, 'A', keys);
  EXPECT_FALSE(DecoderHolds(decoder));
  DecodeByte(decoder, '\xc3', keys);
  // C3 opens a character of two bytes; A4 completes it and gives 0x84.
  EXPECT_TRUE(DecoderHolds(decoder));
  DecodeByte(decoder, '\xa4', keys);
  EXPECT_FALSE(DecoderHolds(decoder));
  EXPECT_EQ(keys, kUp + "\x84");
}

}  // namespace
