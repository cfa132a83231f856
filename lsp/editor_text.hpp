#pragma once
// A document as the editor holds it, kept as the map file's bytes: one byte
// for each of the editor's Unicode characters. Characters 0 to 255 stand
// for themselves, unless the text holds a glyph of the code page's upper
// half that lies beyond them (a box drawing character, say): then it is read
// as code page 437, and every character of 128 and above stands for the
// byte whose glyph it is. Either way a byte turns back into the character it
// came from, so texts round-trip. A character that stands for no byte is a
// '?' among the bytes, and the character itself is kept on the side.
//
// Positions are the editor's: lines end at CR LF, CR or LF (an LF alone is
// part of a map-file line, yet the editor shows a new line there), and a
// column counts UTF-16 code units, or UTF-8 bytes when the client asked;
// both are worked out from the bytes of the line asked for.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text_edit.hpp"

enum class PositionEncoding : std::uint8_t { Utf16, Utf8 };

struct TextPosition {
  std::size_t Line = 0;
  std::size_t Character = 0;
};

struct EditorText {
  std::string Bytes;      // one a character
  bool CodePage = false;  // the characters are read as code page 437 (see above)
  // Code page texts: how many characters beyond 255 are glyphs of its upper
  // half; the text stops being one of the code page when none is left.
  std::size_t WideGlyphs = 0;
  std::vector<std::pair<std::size_t, char32_t>> Unmapped;  // by index: the characters that no byte stands for
  std::vector<std::size_t> LineStarts;                     // where each of the editor's lines starts
};

// Takes the editor's text, in UTF-8 (valid, as the JSON reader hands it
// over); its room becomes the bytes'.
void SetEditorText(EditorText& text, std::string utf8);
// Replaces the characters between two positions by the UTF-8 text, and
// tells which bytes changed: all of them where the text stopped or started
// being one of the code page. Nothing, changing nothing, when `from` lies
// behind `to`.
std::optional<TextEdit> ReplaceRange(EditorText& text, const TextPosition& from, const TextPosition& to,
                                     std::string_view utf8, PositionEncoding encoding);

// The character index of a position; a column past its line's end is the
// line's end, a line past the last is the text's end.
std::size_t IndexOf(const EditorText& text, const TextPosition& position, PositionEncoding encoding);
TextPosition PositionOf(const EditorText& text, std::size_t index, PositionEncoding encoding);

// The first character from `start` to before `end` that no byte stands for.
std::optional<std::size_t> FirstUnmapped(const EditorText& text, std::size_t start, std::size_t end);

// The editor's characters, in UTF-8.
std::string EditorUtf8(const EditorText& text);
// The characters that map-file bytes stand for, read as code page 437 or not, in UTF-8.
std::string Utf8OfBytes(std::string_view bytes, bool codePage);
