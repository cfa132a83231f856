#include "editor_text.hpp"

#include <algorithm>
#include <atomic>

#include "code_page_437.hpp"
#include "work_blocks.hpp"

namespace {

std::size_t LengthIn(char32_t character, PositionEncoding encoding) {
  if (encoding == PositionEncoding::Utf16) return character >= 0x10000 ? 2 : 1;
  if (character < 0x80) return 1;
  if (character < 0x800) return 2;
  return character < 0x10000 ? 3 : 4;
}

bool EndsLine(char32_t character) { return character == U'\r' || character == U'\n'; }

// Where the editor's line ends, its line break excluded.
std::size_t LineEnd(const EditorText& text, std::size_t line) {
  std::size_t end = line + 1 < text.LineStarts.size() ? text.LineStarts[line + 1] : text.Characters.size();
  if (end > text.LineStarts[line] && line + 1 < text.LineStarts.size()) {
    --end;
    if (end > text.LineStarts[line] && text.Characters[end] == U'\n' && text.Characters[end - 1] == U'\r') --end;
  }
  return end;
}

void FindLineStarts(EditorText& text) {
  text.LineStarts.assign(1, 0);
  const std::u32string& characters = text.Characters;
  for (std::size_t at = 0; at < characters.size(); ++at) {
    if (!EndsLine(characters[at])) continue;
    if (characters[at] == U'\r' && at + 1 < characters.size() && characters[at + 1] == U'\n') ++at;
    text.LineStarts.push_back(at + 1);
  }
}

// The bytes that the characters stand for, read as code page 437 or not.
// Read otherwise, it tells whether a character was a glyph of the code
// page's upper half beyond 255, which makes the text one of the code page.
bool MapBytesInto(std::u32string_view characters, MapTextBytes& map) {
  const bool codePage = map.CodePage;
  map.Bytes.resize(characters.size());
  map.Unmapped.reset();
  const WorkPlan plan = MachineWorkPlan();
  std::vector<std::optional<std::size_t>> unmapped(BlockCount(plan, characters.size()));  // the first of each block
  std::atomic<bool> glyphFound = false;
  ForEachBlock(plan, characters.size(), [&](const WorkBlock& block) {
    for (std::size_t at = block.Begin; at < block.End; ++at) {
      const char32_t c = characters[at];
      std::optional<char> byte;
      if (c < 0x80 || (!codePage && c <= 0xFF)) {
        byte = static_cast<char>(c);
      } else {
        byte = UpperCodeOf(c);
        if (!codePage && byte) {
          glyphFound.store(true, std::memory_order_relaxed);
          byte.reset();
        }
      }
      if (!byte && !unmapped[block.Index]) unmapped[block.Index] = at;
      map.Bytes[at] = byte.value_or('?');
    }
  });
  for (const std::optional<std::size_t>& first : unmapped)
    if (first) {
      map.Unmapped = first;
      break;
    }
  return glyphFound.load();
}

}  // namespace

std::u32string DecodedUtf8(std::string_view utf8) {
  std::u32string characters;
  characters.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t character = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t more = 1; more < length && at + more < utf8.size(); ++more)
      character = character << 6 | (static_cast<unsigned char>(utf8[at + more]) & 0x3F);
    characters.push_back(character);
    at += length;
  }
  return characters;
}

std::string EncodedUtf8(std::u32string_view characters) {
  std::string utf8;
  utf8.reserve(characters.size());
  for (const char32_t c : characters) {
    if (c < 0x80) {
      utf8.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      utf8.push_back(static_cast<char>(0xF0 | (c >> 18)));
      utf8.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return utf8;
}

void SetEditorText(EditorText& text, std::u32string characters) {
  text.Characters = std::move(characters);
  FindLineStarts(text);
}

bool ReplaceRange(EditorText& text, const TextPosition& from, const TextPosition& to,
                  std::u32string_view replacement, PositionEncoding encoding) {
  const std::size_t start = IndexOf(text, from, encoding);
  const std::size_t end = IndexOf(text, to, encoding);
  if (start > end) return false;
  // The string would double its room (even when asked to reserve) where a
  // character typed outgrows it, which for a large document is many times
  // the file: a text that outgrows its room is copied into a little more.
  const std::size_t size = text.Characters.size() - (end - start) + replacement.size();
  if (size > text.Characters.capacity()) {
    std::u32string grown;
    grown.reserve(size + size / 32);
    grown.append(text.Characters, 0, start).append(replacement).append(text.Characters, end);
    text.Characters = std::move(grown);
  } else {
    text.Characters.replace(start, end - start, replacement);
  }
  // A line start depends on the two characters before it, so those up to
  // the replaced ones and those two past them stay, the latter shifted.
  std::vector<std::size_t>& starts = text.LineStarts;
  const auto firstChanged = std::lower_bound(starts.begin(), starts.end(), std::max<std::size_t>(start, 1));
  const auto firstKept = std::lower_bound(firstChanged, starts.end(), end + 2);
  std::vector<std::size_t> after(firstKept, starts.end());
  starts.erase(firstChanged, starts.end());
  const std::size_t limit = start + replacement.size() + 2;  // where the kept starts begin now
  const std::u32string& characters = text.Characters;
  for (std::size_t at = start == 0 ? 0 : start - 1; at < characters.size() && at + 1 < limit; ++at) {
    if (!EndsLine(characters[at])) continue;
    if (characters[at] == U'\r' && at + 1 < characters.size() && characters[at + 1] == U'\n') ++at;
    if (at + 1 < limit) starts.push_back(at + 1);
  }
  for (const std::size_t kept : after) starts.push_back(kept + replacement.size() - (end - start));
  return true;
}

std::size_t IndexOf(const EditorText& text, const TextPosition& position, PositionEncoding encoding) {
  if (position.Line >= text.LineStarts.size()) return text.Characters.size();
  const std::size_t end = LineEnd(text, position.Line);
  std::size_t index = text.LineStarts[position.Line];
  for (std::size_t units = 0; index < end; ++index) {
    units += LengthIn(text.Characters[index], encoding);
    if (units > position.Character) break;
  }
  return index;
}

TextPosition PositionOf(const EditorText& text, std::size_t index, PositionEncoding encoding) {
  index = std::min(index, text.Characters.size());
  const auto after = std::upper_bound(text.LineStarts.begin(), text.LineStarts.end(), index);
  TextPosition position;
  position.Line = static_cast<std::size_t>(after - text.LineStarts.begin()) - 1;
  for (std::size_t at = text.LineStarts[position.Line]; at < index; ++at)
    position.Character += LengthIn(text.Characters[at], encoding);
  return position;
}

// Texts of the code page are rare: they are mapped a second time.
MapTextBytes MapBytesOf(std::u32string_view characters) {
  MapTextBytes map;
  if (MapBytesInto(characters, map)) {
    map.CodePage = true;
    MapBytesInto(characters, map);
  }
  return map;
}

std::u32string CharactersOf(std::string_view bytes, bool codePage) {
  std::u32string characters;
  characters.reserve(bytes.size());
  std::string glyph;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80 || !codePage) {
      characters.push_back(code);
      continue;
    }
    glyph.clear();
    AppendGlyph(glyph, byte);
    characters += DecodedUtf8(glyph);
  }
  return characters;
}
