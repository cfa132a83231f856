#include "editor_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// `cutBytes` small cuts the text into blocks of a few lines.
EditorText TextOf(std::string utf8, FileEncoding encoding = FileEncoding::CodePage437,
                  std::size_t cutBytes = kBlockBytes) {
  EditorText text;
  text.Bytes.CutBytes = cutBytes;
  SetEditorText(text, std::move(utf8), encoding);
  return text;
}

std::string BytesOf(const EditorText& text) { return CopyBytes(text.Bytes, 0, TextSize(text.Bytes)); }

// Where each of the editor's lines starts, as the positions tell it.
std::vector<std::size_t> LineStartsOf(const EditorText& text) {
  std::vector<std::size_t> starts;
  for (std::size_t line = 0; line < EditorLineCount(text); ++line)
    starts.push_back(IndexOf(text, {line, 0}, PositionEncoding::Utf16));
  return starts;
}

// The room that the text's bytes take.
std::size_t RoomOf(const EditorText& text) {
  std::size_t room = text.Bytes.Whole.capacity();
  for (const BlockText::Block& block : text.Bytes.Blocks) room += block.Own.capacity();
  return room;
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

// Characters typed all over a large document cost little room: while the
// blocks typed into take copies of their bytes the text keeps those it was
// opened with, until half of them are no block's; then they are let go.
TEST(EditorText, TypingAllOverALargeTextKeepsItsRoomNearItsSize) {
  std::string lines;
  while (lines.size() < (1 << 20)) lines += "QQ1AB,JO,1,1,1,(QQ2CD),a comment of some length\r\n";
  EditorText text = TextOf(lines);
  const std::size_t size = TextSize(text.Bytes);
  const std::size_t lineCount = EditorLineCount(text);
  for (std::size_t line = 0; line < lineCount; line += lineCount / 64) {
    ASSERT_TRUE(ReplaceRange(text, {line, 5}, {line, 5}, "b", PositionEncoding::Utf16));
    EXPECT_LT(RoomOf(text), size + size / 2 + 2 * kBlockBytes) << line;
  }
  EXPECT_TRUE(text.Bytes.Whole.empty());
  EXPECT_LT(RoomOf(text), TextSize(text.Bytes) + TextSize(text.Bytes) / 16);
  EXPECT_EQ(CopyBytes(text.Bytes, 0, 8), "QQ1ABb,J");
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
  // In blocks of a line or two as well, so that the edits fall at their borders.
  for (const std::size_t cutBytes : {kBlockBytes, std::size_t{1}, std::size_t{3}})
    for (const Case& test : cases) {
      EditorText text = TextOf(test.Before, FileEncoding::CodePage437, cutBytes);
      ASSERT_TRUE(ReplaceRange(text, test.From, test.To, test.Replacement, PositionEncoding::Utf16));
      const EditorText fresh = TextOf(EditorUtf8(text));
      EXPECT_EQ(LineStartsOf(text), LineStartsOf(fresh)) << EditorUtf8(text) << ", blocks of " << cutBytes;
      for (std::size_t index = 0; index <= TextSize(fresh.Bytes); ++index)
        EXPECT_EQ(PositionOf(text, index, PositionEncoding::Utf16).Line,
                  PositionOf(fresh, index, PositionEncoding::Utf16).Line)
            << EditorUtf8(text) << ", blocks of " << cutBytes << ", index " << index;
    }
}

// The code page is the setting's, never a guess from the characters: a
// German letter is its code-page byte (\u00FC is 0x81) in a text that holds
// nothing else beyond ASCII.
TEST(MapBytes, EachCharacterIsTheByteOfTheSettingsCodePageAndComesBackAsItWas) {
  struct Case {
    const char* What;
    std::string Characters;
    FileEncoding Encoding;
    std::string Bytes;
  };
  const Case cases[] = {
      {"ASCII with a tab", "QQ1AB,\tx\r\n", FileEncoding::CodePage437, "QQ1AB,\tx\r\n"},
      {"German letters alone", "K\u00F6ln \u00FC\u00DF\r\n", FileEncoding::CodePage437, "K\x94ln \x81\xE1\r\n"},
      {"a box glyph", "\u2591 caf\u00E9\r\n", FileEncoding::CodePage437, "\xB0 caf\x82\r\n"},
      {"Latin-1 letters stand for themselves", "caf\u00E9 \u00C0\r\n", FileEncoding::Latin1, "caf\xE9 \xC0\r\n"},
  };
  for (const Case& test : cases) {
    const EditorText text = TextOf(test.Characters, test.Encoding);
    EXPECT_EQ(BytesOf(text), test.Bytes) << test.What;
    EXPECT_FALSE(FirstUnmapped(text, 0, TextSize(text.Bytes))) << test.What;
    EXPECT_EQ(EditorUtf8(text), test.Characters) << test.What;
    EXPECT_EQ(Utf8OfBytes(BytesOf(text), test.Encoding), test.Characters) << test.What;
  }
}

TEST(MapBytes, ACharacterWithoutAByteIsNamedAndKept) {
  const EditorText astral = TextOf("ab\U0001F642c\U0001F642");
  EXPECT_EQ(BytesOf(astral), "ab?c?");
  EXPECT_EQ(FirstUnmapped(astral, 0, 5), 2u);
  EXPECT_EQ(FirstUnmapped(astral, 3, 5), 4u);
  EXPECT_FALSE(FirstUnmapped(astral, 3, 4));
  EXPECT_EQ(EditorUtf8(astral), "ab\U0001F642c\U0001F642");
  // A Latin-1 letter that the code page lacks has no byte there, nor a box glyph in Latin-1.
  EXPECT_EQ(FirstUnmapped(TextOf("\u2591\u00C0"), 0, 2), 1u);
  EXPECT_EQ(FirstUnmapped(TextOf("\u00C0\u2591", FileEncoding::Latin1), 0, 2), 1u);
}

// Another setting reads the same characters as other bytes, those without a
// byte included, and back.
TEST(MapBytes, ASettingChangeKeepsTheCharacters) {
  EditorText text = TextOf("\u00FC\u00C0\u2591\U0001F642");
  EXPECT_EQ(BytesOf(text), "\x81?\xB0?");
  RecodeEditorText(text, FileEncoding::Latin1);
  EXPECT_EQ(BytesOf(text), "\xFC\xC0??");
  EXPECT_EQ(EditorUtf8(text), "\u00FC\u00C0\u2591\U0001F642");
  RecodeEditorText(text, FileEncoding::CodePage437);
  EXPECT_EQ(BytesOf(text), "\x81?\xB0?");
  EXPECT_EQ(EditorUtf8(text), "\u00FC\u00C0\u2591\U0001F642");
}

// A text without any CR is held with LF line ends, each of them the file's
// CR LF: its bytes have a CR there, and text that goes back into it has an
// LF for each line end of the file's. A text with a CR is read byte for byte.
TEST(MapBytes, ATextWithoutACrHasTheFilesLineEndsAsLf) {
  const EditorText lf = TextOf("QQ1AA,\nQQ2BB,\n");
  EXPECT_TRUE(lf.LfLineEnds);
  EXPECT_EQ(BytesOf(lf), "QQ1AA,\rQQ2BB,\r");
  EXPECT_EQ(EditorUtf8(lf), "QQ1AA,\nQQ2BB,\n");
  EXPECT_EQ(EditorUtf8OfBytes(lf, "A\r\nB\x81\r\n"), "A\nB\u00FC\n");
  EXPECT_EQ(PositionOf(lf, 7, PositionEncoding::Utf16).Line, 1u);

  const EditorText crlf = TextOf("QQ1AA,x\ny\r\n");
  EXPECT_FALSE(crlf.LfLineEnds);
  EXPECT_EQ(BytesOf(crlf), "QQ1AA,x\ny\r\n");
  EXPECT_EQ(EditorUtf8OfBytes(crlf, "A\r\n"), "A\r\n");
}

// An edit reads the text as a fresh open of the result would: the first CR
// that comes makes it read byte for byte, the last one that goes makes its
// LFs line ends; either reads the whole text anew, the characters kept.
TEST(MapBytes, TheFirstCrOrTheLastOneReadsTheLineEndsAnew) {
  struct Step {
    TextPosition From, To;
    std::string Replacement;
    std::string Characters;
    bool LfLineEnds;
    bool Whole;  // the edit reports the whole text as changed
  };
  const Step steps[] = {
      {{0, 2}, {0, 2}, "\n", "ab\n\ncd", true, false},
      {{1, 0}, {1, 0}, "\r", "ab\n\r\ncd", false, true},
      {{0, 0}, {0, 0}, "x", "xab\n\r\ncd", false, false},
      {{1, 0}, {2, 0}, "", "xab\ncd", true, true},
  };
  EditorText text = TextOf("ab\ncd");
  for (const Step& step : steps) {
    const std::size_t size = TextSize(text.Bytes);
    const std::optional<TextEdit> edit =
        ReplaceRange(text, step.From, step.To, step.Replacement, PositionEncoding::Utf16);
    ASSERT_TRUE(edit);
    EXPECT_EQ(EditorUtf8(text), step.Characters);
    EXPECT_EQ(text.LfLineEnds, step.LfLineEnds) << step.Characters;
    EXPECT_EQ(edit->Start == 0 && edit->End == size, step.Whole) << step.Characters;
    const EditorText whole = TextOf(step.Characters);
    EXPECT_EQ(BytesOf(whole), BytesOf(text)) << step.Characters;
    EXPECT_EQ(LineStartsOf(whole), LineStartsOf(text)) << step.Characters;
  }
}

}  // namespace
