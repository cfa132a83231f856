#include "editor_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

EditorText TextOf(std::u32string characters) {
  EditorText text;
  SetEditorText(text, std::move(characters));
  return text;
}

TEST(EditorText, PositionsCountTheEditorsLinesAndUnits) {
  // CR LF, a CR alone and an LF alone each end an editor's line; a character
  // beyond the basic plane is two UTF-16 units and four UTF-8 bytes.
  const EditorText text = TextOf(U"ab\r\nc\U0001F642d\re\nf\u00E9g");
  struct Case {
    std::size_t index;
    TextPosition utf16;
    TextPosition utf8;
  };
  const Case cases[] = {
      {0, {0, 0}, {0, 0}},  {2, {0, 2}, {0, 2}}, {4, {1, 0}, {1, 0}},  {5, {1, 1}, {1, 1}},
      {6, {1, 3}, {1, 5}},  {8, {2, 0}, {2, 0}}, {10, {3, 0}, {3, 0}}, {12, {3, 2}, {3, 3}},
      {13, {3, 3}, {3, 4}},
  };
  for (const Case& test : cases) {
    const TextPosition utf16 = PositionOf(text, test.index, PositionEncoding::Utf16);
    const TextPosition utf8 = PositionOf(text, test.index, PositionEncoding::Utf8);
    EXPECT_EQ(utf16.Line, test.utf16.Line) << test.index;
    EXPECT_EQ(utf16.Character, test.utf16.Character) << test.index;
    EXPECT_EQ(utf8.Line, test.utf8.Line) << test.index;
    EXPECT_EQ(utf8.Character, test.utf8.Character) << test.index;
    EXPECT_EQ(IndexOf(text, test.utf16, PositionEncoding::Utf16), test.index);
    EXPECT_EQ(IndexOf(text, test.utf8, PositionEncoding::Utf8), test.index);
  }
}

TEST(EditorText, PositionsBeyondALineOrTheTextStopAtTheirEnd) {
  const EditorText text = TextOf(U"ab\r\ncd");
  EXPECT_EQ(IndexOf(text, {0, 99}, PositionEncoding::Utf16), 2u);  // before the line break
  EXPECT_EQ(IndexOf(text, {1, 99}, PositionEncoding::Utf16), 6u);
  EXPECT_EQ(IndexOf(text, {7, 0}, PositionEncoding::Utf16), 6u);
}

TEST(EditorText, ReplacesARangeAndFindsTheLinesAnew) {
  EditorText text = TextOf(U"one\r\ntwo\r\nthree");
  ASSERT_TRUE(ReplaceRange(text, {0, 2}, {2, 1}, U"\u00E9\nX", PositionEncoding::Utf16));
  EXPECT_EQ(text.Characters, U"on\u00E9\nXhree");
  EXPECT_EQ(PositionOf(text, 5, PositionEncoding::Utf16).Line, 1u);
  EXPECT_FALSE(ReplaceRange(text, {1, 1}, {0, 0}, U"x", PositionEncoding::Utf16));
  EXPECT_EQ(text.Characters, U"on\u00E9\nXhree");
}

// A character typed into a large document costs little room: the text's
// room stays near its size, not twice it, and is not taken anew each time.
TEST(EditorText, TypingIntoALargeTextKeepsItsRoomNearItsSize) {
  EditorText text = TextOf(std::u32string(1 << 20, U'a'));
  ASSERT_TRUE(ReplaceRange(text, {0, 5}, {0, 5}, U"b", PositionEncoding::Utf16));
  const std::size_t room = text.Characters.capacity();
  EXPECT_LT(room, text.Characters.size() + text.Characters.size() / 16);
  for (int typed = 0; typed < 100; ++typed)
    ASSERT_TRUE(ReplaceRange(text, {0, 7}, {0, 7}, U"c", PositionEncoding::Utf16));
  EXPECT_EQ(text.Characters.capacity(), room);
  EXPECT_EQ(text.Characters.substr(0, 8), U"aaaaabac");
}

// The lines found after a replacement are those of the new text read whole,
// also where a replacement splits, joins or makes a CR LF pair at its ends.
TEST(EditorText, AReplacementFindsTheLinesOfTheWholeNewText) {
  struct Case {
    std::u32string before;
    TextPosition from, to;
    std::u32string replacement;
  };
  const Case cases[] = {
      {U"ab\r\ncd\r\nef", {1, 1}, {1, 1}, U"x"},          // within a line
      {U"ab\r\ncd\r\nef", {0, 2}, {1, 0}, U""},           // a line break taken out
      {U"ab\r\ncd", {0, 2}, {0, 2}, U"\n"},                // a bare LF inserted before the CR
      {U"ab\rcd", {1, 0}, {1, 0}, U"\n"},                   // an LF behind a CR: one line break
      {U"ab\r\ncd", {0, 2}, {1, 0}, U"\r"},                // a CR LF made a CR
      {U"ab\ncd", {0, 2}, {0, 2}, U"\r"},                   // a CR before an LF: one line break
      {U"\r\n\r\n\r\n", {1, 0}, {2, 0}, U"x\r\ny\n"},  // lines made and kept behind
      {U"ab\r\ncd\r\nef\r\n", {0, 0}, {3, 0}, U""},       // everything
      {U"", {0, 0}, {0, 0}, U"a\r\n\rb\n"},               // into an empty text
  };
  for (const Case& test : cases) {
    EditorText text = TextOf(test.before);
    ASSERT_TRUE(ReplaceRange(text, test.from, test.to, test.replacement, PositionEncoding::Utf16));
    EXPECT_EQ(text.LineStarts, TextOf(text.Characters).LineStarts) << EncodedUtf8(text.Characters);
  }
}

TEST(MapBytes, EachCharacterIsOneByteAndComesBackAsItWas) {
  struct Case {
    const char* what;
    std::u32string characters;
    std::string bytes;
    bool codePage;
  };
  const Case cases[] = {
      {"ASCII with a tab and a line feed", U"QQ1AB,\tx\n", "QQ1AB,\tx\n", false},
      {"Latin-1 letters stand for themselves", U"caf\u00E9 \u00C0", "caf\xE9 \xC0", false},
      {"a box glyph makes the text code page 437", U"\u2591 caf\u00E9 \u00FC", "\xB0 caf\x82 \x81", true},
  };
  for (const Case& test : cases) {
    const MapTextBytes map = MapBytesOf(test.characters);
    EXPECT_EQ(map.Bytes, test.bytes) << test.what;
    EXPECT_FALSE(map.Unmapped) << test.what;
    EXPECT_EQ(map.CodePage, test.codePage) << test.what;
    EXPECT_EQ(CharactersOf(map.Bytes, test.codePage), test.characters) << test.what;
  }
}

TEST(MapBytes, ACharacterWithoutAByteIsNamed) {
  EXPECT_EQ(MapBytesOf(U"ab\U0001F642c").Unmapped, 2u);
  EXPECT_EQ(MapBytesOf(U"ab\U0001F642c").Bytes, "ab?c");
  // Read as code page 437, a Latin-1 letter that the code page lacks has no byte.
  EXPECT_EQ(MapBytesOf(U"\u2591\u00C0").Unmapped, 1u);
}

TEST(Utf8, DecodesAndEncodesEveryLength) {
  const std::string utf8 = "a\xC3\xA9\xE2\x96\x91\xF0\x9F\x99\x82";
  EXPECT_EQ(DecodedUtf8(utf8), U"a\u00E9\u2591\U0001F642");
  EXPECT_EQ(EncodedUtf8(DecodedUtf8(utf8)), utf8);
}

}  // namespace
