#include "editor_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

EditorText TextOf(std::string utf8) {
  EditorText text;
  SetEditorText(text, std::move(utf8));
  return text;
}

TEST(EditorText, PositionsCountTheEditorsLinesAndUnits) {
  // CR LF, a CR alone and an LF alone each end an editor's line; a character
  // beyond the basic plane is two UTF-16 units and four UTF-8 bytes.
  const EditorText text = TextOf("ab\r\nc\U0001F642d\re\nf\u00E9g");
  struct Case {
    std::size_t Index;
    TextPosition Utf16;
    TextPosition Utf8;
  };
  const Case cases[] = {
      {0, {0, 0}, {0, 0}}, {2, {0, 2}, {0, 2}},  {4, {1, 0}, {1, 0}},  {5, {1, 1}, {1, 1}},  {6, {1, 3}, {1, 5}},
      {8, {2, 0}, {2, 0}}, {10, {3, 0}, {3, 0}}, {12, {3, 2}, {3, 3}}, {13, {3, 3}, {3, 4}},
  };
  for (const Case& test : cases) {
    const TextPosition utf16 = PositionOf(text, test.Index, PositionEncoding::Utf16);
    const TextPosition utf8 = PositionOf(text, test.Index, PositionEncoding::Utf8);
    EXPECT_EQ(utf16.Line, test.Utf16.Line) << test.Index;
    EXPECT_EQ(utf16.Character, test.Utf16.Character) << test.Index;
    EXPECT_EQ(utf8.Line, test.Utf8.Line) << test.Index;
    EXPECT_EQ(utf8.Character, test.Utf8.Character) << test.Index;
    EXPECT_EQ(IndexOf(text, test.Utf16, PositionEncoding::Utf16), test.Index);
    EXPECT_EQ(IndexOf(text, test.Utf8, PositionEncoding::Utf8), test.Index);
  }
}

TEST(EditorText, PositionsBeyondALineOrTheTextStopAtTheirEnd) {
  const EditorText text = TextOf("ab\r\ncd");
  EXPECT_EQ(IndexOf(text, {0, 99}, PositionEncoding::Utf16), 2u);  // before the line break
  EXPECT_EQ(IndexOf(text, {1, 99}, PositionEncoding::Utf16), 6u);
  EXPECT_EQ(IndexOf(text, {7, 0}, PositionEncoding::Utf16), 6u);
}

TEST(EditorText, ReplacesARangeAndFindsTheLinesAnew) {
  EditorText text = TextOf("one\r\ntwo\r\nthree");
  ASSERT_TRUE(ReplaceRange(text, {0, 2}, {2, 1}, "\u00E9\nX", PositionEncoding::Utf16));
  EXPECT_EQ(EditorUtf8(text), "on\u00E9\nXhree");
  EXPECT_EQ(PositionOf(text, 5, PositionEncoding::Utf16).Line, 1u);
  EXPECT_FALSE(ReplaceRange(text, {1, 1}, {0, 0}, "x", PositionEncoding::Utf16));
  EXPECT_EQ(EditorUtf8(text), "on\u00E9\nXhree");
}

// A character typed into a large document costs little room: the text's
// room stays near its size, not twice it, and is not taken anew each time.
TEST(EditorText, TypingIntoALargeTextKeepsItsRoomNearItsSize) {
  EditorText text = TextOf(std::string(1 << 20, 'a'));
  ASSERT_TRUE(ReplaceRange(text, {0, 5}, {0, 5}, "b", PositionEncoding::Utf16));
  const std::size_t room = text.Bytes.capacity();
  EXPECT_LT(room, text.Bytes.size() + text.Bytes.size() / 16);
  for (int typed = 0; typed < 100; ++typed)
    ASSERT_TRUE(ReplaceRange(text, {0, 7}, {0, 7}, "c", PositionEncoding::Utf16));
  EXPECT_EQ(text.Bytes.capacity(), room);
  EXPECT_EQ(text.Bytes.substr(0, 8), "aaaaabac");
}

// The lines found after a replacement are those of the new text read whole,
// also where a replacement splits, joins or makes a CR LF pair at its ends.
TEST(EditorText, AReplacementFindsTheLinesOfTheWholeNewText) {
  struct Case {
    std::string Before;
    TextPosition From, To;
    std::string Replacement;
  };
  const Case cases[] = {
      {"ab\r\ncd\r\nef", {1, 1}, {1, 1}, "x"},       // within a line
      {"ab\r\ncd\r\nef", {0, 2}, {1, 0}, ""},        // a line break taken out
      {"ab\r\ncd", {0, 2}, {0, 2}, "\n"},            // a bare LF inserted before the CR
      {"ab\rcd", {1, 0}, {1, 0}, "\n"},              // an LF behind a CR: one line break
      {"ab\r\ncd", {0, 2}, {1, 0}, "\r"},            // a CR LF made a CR
      {"ab\ncd", {0, 2}, {0, 2}, "\r"},              // a CR before an LF: one line break
      {"\r\n\r\n\r\n", {1, 0}, {2, 0}, "x\r\ny\n"},  // lines made and kept behind
      {"ab\r\ncd\r\nef\r\n", {0, 0}, {3, 0}, ""},    // everything
      {"", {0, 0}, {0, 0}, "a\r\n\rb\n"},            // into an empty text
  };
  for (const Case& test : cases) {
    EditorText text = TextOf(test.Before);
    ASSERT_TRUE(ReplaceRange(text, test.From, test.To, test.Replacement, PositionEncoding::Utf16));
    EXPECT_EQ(text.LineStarts, TextOf(EditorUtf8(text)).LineStarts) << EditorUtf8(text);
  }
}

TEST(MapBytes, EachCharacterIsOneByteAndComesBackAsItWas) {
  struct Case {
    const char* What;
    std::string Characters;
    std::string Bytes;
    bool CodePage;
  };
  const Case cases[] = {
      {"ASCII with a tab and a line feed", "QQ1AB,\tx\n", "QQ1AB,\tx\n", false},
      {"Latin-1 letters stand for themselves", "caf\u00E9 \u00C0", "caf\xE9 \xC0", false},
      {"a box glyph makes the text code page 437", "\u2591 caf\u00E9 \u00FC", "\xB0 caf\x82 \x81", true},
  };
  for (const Case& test : cases) {
    const EditorText text = TextOf(test.Characters);
    EXPECT_EQ(text.Bytes, test.Bytes) << test.What;
    EXPECT_FALSE(FirstUnmapped(text, 0, text.Bytes.size())) << test.What;
    EXPECT_EQ(text.CodePage, test.CodePage) << test.What;
    EXPECT_EQ(EditorUtf8(text), test.Characters) << test.What;
    EXPECT_EQ(Utf8OfBytes(text.Bytes, test.CodePage), test.Characters) << test.What;
  }
}

TEST(MapBytes, ACharacterWithoutAByteIsNamedAndKept) {
  const EditorText astral = TextOf("ab\U0001F642c\U0001F642");
  EXPECT_EQ(astral.Bytes, "ab?c?");
  EXPECT_EQ(FirstUnmapped(astral, 0, 5), 2u);
  EXPECT_EQ(FirstUnmapped(astral, 3, 5), 4u);
  EXPECT_FALSE(FirstUnmapped(astral, 3, 4));
  EXPECT_EQ(EditorUtf8(astral), "ab\U0001F642c\U0001F642");
  // Read as code page 437, a Latin-1 letter that the code page lacks has no byte.
  EXPECT_EQ(FirstUnmapped(TextOf("\u2591\u00C0"), 0, 2), 1u);
}

// An edit that brings the first glyph beyond Latin-1 into a text, or takes
// the last one out, reads the whole text anew, and every character stays
// the one the editor holds, those without a byte too.
TEST(MapBytes, EditsTurnATextIntoOneOfTheCodePageAndBack) {
  struct Step {
    TextPosition From, To;
    std::string Replacement;
    std::string Characters;
    std::string Bytes;
    bool CodePage;
  };
  const Step steps[] = {
      {{0, 0}, {0, 0}, "\u2591", "\u2591\u00E9\u00C0\U0001F642", "\xB0\x82??", true},
      {{0, 1}, {0, 1}, "\u2592", "\u2591\u2592\u00E9\u00C0\U0001F642", "\xB0\xB1\x82??", true},
      {{0, 0}, {0, 1}, "", "\u2592\u00E9\u00C0\U0001F642", "\xB1\x82??", true},  // one glyph is left
      {{0, 0}, {0, 1}, "x", "x\u00E9\u00C0\U0001F642", "x\xE9\xC0?", false},
      {{0, 3}, {0, 5}, "\u00FC", "x\u00E9\u00C0\u00FC", "x\xE9\xC0\xFC", false},
  };
  EditorText text = TextOf("\u00E9\u00C0\U0001F642");
  ASSERT_FALSE(text.CodePage);
  for (const Step& step : steps) {
    ASSERT_TRUE(ReplaceRange(text, step.From, step.To, step.Replacement, PositionEncoding::Utf16));
    EXPECT_EQ(EditorUtf8(text), step.Characters) << step.Replacement;
    EXPECT_EQ(text.Bytes, step.Bytes) << step.Replacement;
    EXPECT_EQ(text.CodePage, step.CodePage) << step.Replacement;
    const EditorText whole = TextOf(step.Characters);
    EXPECT_EQ(whole.Bytes, text.Bytes) << step.Replacement;
    EXPECT_EQ(whole.Unmapped, text.Unmapped) << step.Replacement;
  }
}

}  // namespace
