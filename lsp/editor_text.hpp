#pragma once
// A document as the editor holds it: Unicode characters, one for each byte
// of the map file. Characters 0 to 255 stand for themselves, unless the text
// holds a glyph of the code page's upper half that lies beyond them (a box
// drawing character, say): then it was read as code page 437, and every
// character of 128 and above stands for the byte whose glyph it is. Either
// way a byte turns back into the character it came from, so texts round-trip.
//
// Positions are the editor's: lines end at CR LF, CR or LF (an LF alone is
// part of a map-file line, yet the editor shows a new line there), and a
// column counts UTF-16 code units, or UTF-8 bytes when the client asked.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class PositionEncoding : std::uint8_t { Utf16, Utf8 };

struct TextPosition {
  std::size_t Line = 0;
  std::size_t Character = 0;
};

struct EditorText {
  std::u32string Characters;
  std::vector<std::size_t> LineStarts;  // where each of the editor's lines starts
};

// Decodes UTF-8 (valid, as the JSON reader hands it over).
std::u32string DecodedUtf8(std::string_view utf8);
std::string EncodedUtf8(std::u32string_view characters);

void SetEditorText(EditorText& text, std::u32string characters);
// Replaces the characters between two positions; false, changing nothing,
// when `from` lies behind `to`.
bool ReplaceRange(EditorText& text, const TextPosition& from, const TextPosition& to,
                  std::u32string_view replacement, PositionEncoding encoding);

// The character index of a position; a column past its line's end is the
// line's end, a line past the last is the text's end.
std::size_t IndexOf(const EditorText& text, const TextPosition& position, PositionEncoding encoding);
TextPosition PositionOf(const EditorText& text, std::size_t index, PositionEncoding encoding);

struct MapTextBytes {
  std::string Bytes;  // one a character
  bool CodePage = false;  // the characters were read as code page 437 (see above)
  // The first character that no byte stands for, if any: it makes the text
  // one that cannot be written back from bytes. Its byte is a '?'.
  std::optional<std::size_t> Unmapped;
};
MapTextBytes MapBytesOf(std::u32string_view characters);
// The characters that the bytes stand for, read as code page 437 or not.
std::u32string CharactersOf(std::string_view bytes, bool codePage);
