#pragma once
// A document as the editor holds it, kept as the map file's bytes: one byte
// for each of the editor's Unicode characters. Which byte a character of 128
// and above stands for is the setting `velmark.encoding`, never a guess:
// code page 437, the format's own, by its glyph (ü is 0x81), or Latin-1, by
// its number. A byte turns back into the character it came from, so texts
// round-trip. A character that stands for no byte is a '?' among the bytes,
// and the character itself is kept on the side.
//
// Line ends: a text with a CR in it is read byte for byte, as the file is
// (an LF alone is part of a map-file line, yet the editor shows a new line
// there). A text without any CR is one whose editor holds the file's CR LF
// as LF (a buffer read with DOS line ends): each of its LF is a CR among the
// bytes, and back in the editor's text every line end of the bytes is an LF.
//
// Positions are the editor's: lines end at CR LF, CR or LF, and a column
// counts UTF-16 code units, or UTF-8 bytes when the client asked; both are
// worked out from the bytes of the line asked for.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "block_text.hpp"
#include "text_edit.hpp"

enum class PositionEncoding : std::uint8_t { Utf16, Utf8 };
enum class FileEncoding : std::uint8_t { CodePage437, Latin1 };

struct TextPosition {
  std::size_t Line = 0;
  std::size_t Character = 0;
};

// The editor's lines are the bytes' shown lines (block_text.hpp), and one
// more, empty, behind a line end at the very end.
struct EditorText {
  BlockText Bytes;  // one a character
  FileEncoding Encoding = FileEncoding::CodePage437;
  bool LfLineEnds = false;                                 // the editor's LF is the file's CR LF (see above)
  std::size_t Returns = 0;                                 // the CRs of the editor's text: none with LfLineEnds
  std::vector<std::pair<std::size_t, char32_t>> Unmapped;  // by index: the characters that no byte stands for
};

// Takes the editor's text, in UTF-8 (valid, as the JSON reader hands it
// over); its room becomes the bytes'.
void SetEditorText(EditorText& text, std::string utf8, FileEncoding encoding);
// The same characters read under another setting of the code page.
void RecodeEditorText(EditorText& text, FileEncoding encoding);
// Replaces the characters between two positions by the UTF-8 text, and
// tells which bytes changed: all of them where the text's first CR came or
// its last one went, which changes how its line ends are read. Nothing,
// changing nothing, when `from` lies behind `to`.
std::optional<TextEdit> ReplaceRange(EditorText& text, const TextPosition& from, const TextPosition& to,
                                     std::string_view utf8, PositionEncoding encoding);

std::size_t EditorLineCount(const EditorText& text);

// The character index of a position; a column past its line's end is the
// line's end, a line past the last is the text's end.
std::size_t IndexOf(const EditorText& text, const TextPosition& position, PositionEncoding encoding);
TextPosition PositionOf(const EditorText& text, std::size_t index, PositionEncoding encoding);

// The first character from `start` to before `end` that no byte stands for.
std::optional<std::size_t> FirstUnmapped(const EditorText& text, std::size_t start, std::size_t end);

// The editor's characters, in UTF-8.
std::string EditorUtf8(const EditorText& text);
// The characters that map-file bytes stand for, in UTF-8: as the editor's
// text holds them (its line ends), for a text that goes into it.
std::string EditorUtf8OfBytes(const EditorText& text, std::string_view bytes);
// The same without a look at line ends, for a message that quotes the file.
std::string Utf8OfBytes(std::string_view bytes, FileEncoding encoding);
