/*
 * Keeps the editor's text as one byte per character, so an index into the bytes is also a
 * character index, and translates between it and the editor's UTF-8, lines and columns.
 * SetEditorText fills an EditorText; ReplaceRange and RecodeEditorText change it, keeping the
 * bytes and the index-sorted list of unmapped characters in step. Reading back goes through
 * CharacterAt, which consults that list for a '?' before it falls back on the code page.
 * LfLineEnds decides how line ends are translated in both directions.
 */
#include "editor_text.hpp"

#include <algorithm>
#include <array>

#include "code_page_437.hpp"
#include "utf8.hpp"
#include "work_blocks.hpp"

namespace {

// Decodes the character at `at` and steps behind it.
char32_t NextCharacter(std::string_view utf8, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  // The lead byte gives the length, and each further byte adds six bits: 0xC3 0xBC has length 2
  // and gives 3 << 6 | 0x3C = 0xFC, the ü.
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t character = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (std::size_t more = 1; more < length && at + more < utf8.size(); ++more)
    character = character << 6 | (static_cast<unsigned char>(utf8[at + more]) & 0x3F);
  at += length;
  return character;
}

// The character of the code page's glyph of a byte of its upper half.
char32_t UpperGlyph(unsigned char byte) {
  // Built once, on first use, by decoding the UTF-8 that AppendGlyph writes for the codes 128 to
  // 255.
  static const std::array<char32_t, 128> kGlyphs = [] {
    std::array<char32_t, 128> table{};
    std::string utf8;
    for (std::size_t index = 0; index < table.size(); ++index) {
      utf8.clear();
      AppendGlyph(utf8, static_cast<char>(128 + index));
      std::size_t at = 0;
      table[index] = NextCharacter(utf8, at);
    }
    return table;
  }();
  // The byte must be 128 or above, or the index wraps.
  return kGlyphs[byte - 128];
}

std::optional<char> ByteOf(char32_t c, FileEncoding encoding) {
  // Latin-1 ends at 0xFF; a character above that falls through to no byte.
  if (c < 0x80 || (encoding == FileEncoding::Latin1 && c <= 0xFF)) return static_cast<char>(c);
  return encoding == FileEncoding::CodePage437 ? UpperCodeOf(c) : std::nullopt;
}

char32_t CharacterOfByte(char byte, FileEncoding encoding) {
  const auto code = static_cast<unsigned char>(byte);
  return code < 0x80 || encoding == FileEncoding::Latin1 ? code : UpperGlyph(code);
}

// The byte that stands for the editor's character, in the text's form of line ends.
std::optional<char> TextByteOf(const EditorText& text, char32_t c) {
  return text.LfLineEnds && c == '\n' ? '\r' : ByteOf(c, text.Encoding);
}

char32_t TextCharacterOf(const EditorText& text, char byte) {
  return text.LfLineEnds && byte == '\r' ? '\n' : CharacterOfByte(byte, text.Encoding);
}

using UnmappedList = std::vector<std::pair<std::size_t, char32_t>>;

UnmappedList::const_iterator UnmappedFrom(const UnmappedList& unmapped, std::size_t index) {
  // Needs the list sorted by index. Gives the first entry at or behind `index`, which need not be
  // at `index` itself.
  return std::lower_bound(
      unmapped.begin(), unmapped.end(), index,
      [](const std::pair<std::size_t, char32_t>& entry, std::size_t at) { return entry.first < at; });
}

// The character that the byte at `index` stands for.
char32_t CharacterAt(const EditorText& text, std::size_t index, char byte) {
  // A '?' may stand for an unmapped character. One the user typed has no entry and reads as
  // itself.
  if (byte == '?') {
    const auto found = UnmappedFrom(text.Unmapped, index);
    if (found != text.Unmapped.end() && found->first == index) return found->second;
  }
  return TextCharacterOf(text, byte);
}

// Puts the byte of the character at `index`, or a '?' and the character
// on the side (appended: the caller goes in index order).
void PutCharacter(const EditorText& text, std::size_t index, char32_t c, char& byte, UnmappedList& unmapped) {
  const std::optional<char> mapped = TextByteOf(text, c);
  if (!mapped) unmapped.emplace_back(index, c);
  byte = mapped.value_or('?');
}

std::size_t LengthIn(char32_t character, PositionEncoding encoding) {
  // U+1F600 counts 2 in UTF-16 and 4 in UTF-8; ü counts 1 and 2.
  if (encoding == PositionEncoding::Utf16) return character >= 0x10000 ? 2 : 1;
  if (character < 0x80) return 1;
  if (character < 0x800) return 2;
  return character < 0x10000 ? 3 : 4;
}

std::size_t LineStart(const EditorText& text, std::size_t line) {
  // The empty line behind a final line end is no shown line, so it starts at the text's end.
  return line < ShownLineCount(text.Bytes) ? ShownLineStart(text.Bytes, line) : TextSize(text.Bytes);
}

// The editor's line's bytes, its line break excluded.
std::string_view LineBytes(const EditorText& text, std::size_t line) {
  const std::size_t start = LineStart(text, line);
  const bool last = line + 1 >= EditorLineCount(text);
  std::string_view bytes =
      BytesAt(text.Bytes, start, (last ? TextSize(text.Bytes) : LineStart(text, line + 1)) - start);
  // The last line runs to the text's end and has no break to cut off.
  if (!bytes.empty() && !last) {
    const bool crLf = bytes.size() >= 2 && bytes.back() == '\n' && bytes[bytes.size() - 2] == '\r';
    bytes.remove_suffix(crLf ? 2 : 1);
  }
  return bytes;
}

// The editor's LFs become the bytes' CRs, or the other way round, which
// cuts the lines anew.
void ReadLineEndsAnew(EditorText& text, bool lfLineEnds) {
  JoinedBytes(text.Bytes);
  std::string bytes = std::move(text.Bytes.Whole);
  // One byte replaces one byte, so indices taken before, those in Unmapped included, still hold.
  // The lines do not, hence the new SetBlockText.
  std::replace(bytes.begin(), bytes.end(), lfLineEnds ? '\n' : '\r', lfLineEnds ? '\r' : '\n');
  SetBlockText(text.Bytes, std::move(bytes), MachineWorkPlan());
  text.LfLineEnds = lfLineEnds;
}

std::size_t CountOf(const BlockText& text, std::size_t start, std::size_t end, char byte) {
  std::size_t count = 0;
  while (start < end) {
    // BytesAt may hand back less than was asked for, so the loop goes on behind the part it got.
    const std::string_view part = BytesAt(text, start, end - start);
    count += static_cast<std::size_t>(std::count(part.begin(), part.end(), byte));
    start += part.size();
  }
  return count;
}

}  // namespace

void SetEditorText(EditorText& text, std::string utf8, FileEncoding encoding) {
  // Each character takes one byte or more in UTF-8, so its byte is written
  // where it has been read already.
  text.Returns = static_cast<std::size_t>(std::count(utf8.begin(), utf8.end(), '\r'));
  // "a\nb" has no CR and is kept as "a\rb"; "a\r\nb" is kept as it is.
  text.LfLineEnds = text.Returns == 0;
  text.Encoding = encoding;
  text.Unmapped.clear();
  std::size_t count = 0;
  for (std::size_t at = 0; at < utf8.size(); ++count) {
    const char byte = utf8[at];
    if (static_cast<unsigned char>(byte) < 0x80) {
      utf8[count] = text.LfLineEnds && byte == '\n' ? '\r' : byte;
      ++at;
      continue;
    }
    // Read in full before PutCharacter writes, since utf8[count] may be this character's own first
    // byte.
    const char32_t character = NextCharacter(utf8, at);
    PutCharacter(text, count, character, utf8[count], text.Unmapped);
  }
  utf8.resize(count);
  // Gives spare room back when it exceeds a sixteenth of the text: 1600 bytes may keep a capacity
  // of 1700.
  if (utf8.capacity() > count + count / 16) utf8.shrink_to_fit();
  SetBlockText(text.Bytes, std::move(utf8), MachineWorkPlan());
}

void RecodeEditorText(EditorText& text, FileEncoding encoding) {
  if (encoding == text.Encoding) return;
  // The old list is set aside because PutCharacter builds the new one while the old one is still
  // being read.
  const UnmappedList old = std::move(text.Unmapped);
  const FileEncoding was = text.Encoding;
  text.Unmapped.clear();
  text.Encoding = encoding;
  auto next = old.begin();
  // `next` moves along the old list in step with the bytes, which relies on the blocks coming in
  // index order.
  ForEachBlockBytes(text.Bytes, [&](char* bytes, std::size_t size, std::size_t start) {
    for (std::size_t at = 0; at < size; ++at) {
      const bool wasUnmapped = next != old.end() && next->first == start + at;
      // An unmapped character's '?' is ASCII too but must be looked at again: ã has no byte in
      // code page 437 and becomes 0xE3 in Latin-1.
      if (!wasUnmapped && static_cast<unsigned char>(bytes[at]) < 0x80) continue;  // ASCII reads alike
      const char32_t character = wasUnmapped ? (next++)->second : CharacterOfByte(bytes[at], was);
      PutCharacter(text, start + at, character, bytes[at], text.Unmapped);
    }
  });
}

std::optional<TextEdit> ReplaceRange(EditorText& text, const TextPosition& from, const TextPosition& to,
                                     std::string_view utf8, PositionEncoding encoding) {
  // Both indices are taken before anything changes, as the positions refer to the text before the
  // edit.
  const std::size_t start = IndexOf(text, from, encoding);
  const std::size_t end = IndexOf(text, to, encoding);
  if (start > end) return std::nullopt;
  std::u32string inserted;
  for (std::size_t at = 0; at < utf8.size();) inserted.push_back(NextCharacter(utf8, at));
  // The editor's CRs after the edit: with none, its LFs are the file's line ends.
  const std::size_t oldSize = TextSize(text.Bytes);
  const auto returns = static_cast<std::size_t>(std::count(inserted.begin(), inserted.end(), U'\r'));
  // With LfLineEnds the CRs among the bytes are the editor's LFs, so none of them counts.
  const std::size_t replaced = text.LfLineEnds ? 0 : CountOf(text.Bytes, start, end, '\r');
  // With two CRs in the text, an edit that replaces both and inserts none leaves 2 - 2 + 0 = 0,
  // and the text turns to LF line ends.
  const bool lfLineEnds = text.Returns - replaced + returns == 0;
  const bool reread = lfLineEnds != text.LfLineEnds;
  // Comes before the inserted characters are turned into bytes, because TextByteOf follows
  // LfLineEnds. `start` and `end` stay valid, as the size does not change.
  if (reread) ReadLineEndsAnew(text, lfLineEnds);
  text.Returns = text.Returns - replaced + returns;

  std::string bytes(inserted.size(), '\0');
  // Indexed from 0 within the inserted text, and moved by `start` further down.
  UnmappedList added;
  for (std::size_t at = 0; at < inserted.size(); ++at) PutCharacter(text, at, inserted[at], bytes[at], added);
  ReplaceBlockBytes(text.Bytes, start, end, bytes);
  UnmappedList& unmapped = text.Unmapped;
  auto first = unmapped.begin() + (UnmappedFrom(unmapped, start) - unmapped.cbegin());
  auto last = unmapped.begin() + (UnmappedFrom(unmapped, end) - unmapped.cbegin());
  // Entries behind the edit move with their bytes: when 3 to 5 is replaced by 4 bytes, an entry at
  // 7 goes to 7 - 2 + 4 = 9. Subtracting first cannot wrap, since these entries lie at `end` or
  // later.
  for (auto kept = last; kept != unmapped.end(); ++kept) kept->first = kept->first - (end - start) + bytes.size();
  for (auto& entry : added) entry.first += start;
  // The new entries go in where the replaced ones stood, which keeps the list sorted for
  // UnmappedFrom.
  unmapped.insert(unmapped.erase(first, last), added.begin(), added.end());
  if (reread) return TextEdit{0, oldSize, TextSize(text.Bytes)};
  return TextEdit{start, end, bytes.size()};
}

std::size_t EditorLineCount(const EditorText& text) {
  const std::size_t size = TextSize(text.Bytes);
  // An empty text has one line, and "a\r" has two, the second one empty.
  const bool endsLine =
      size == 0 || BytesAt(text.Bytes, size - 1, 1) == "\r" || BytesAt(text.Bytes, size - 1, 1) == "\n";
  return ShownLineCount(text.Bytes) + (endsLine ? 1 : 0);
}

std::size_t IndexOf(const EditorText& text, const TextPosition& position, PositionEncoding encoding) {
  if (position.Line >= EditorLineCount(text)) return TextSize(text.Bytes);
  const std::size_t start = LineStart(text, position.Line);
  const std::string_view bytes = LineBytes(text, position.Line);
  std::size_t at = 0;
  for (std::size_t units = 0; at < bytes.size(); ++at) {
    units += LengthIn(CharacterAt(text, start + at, bytes[at]), encoding);
    // Stops before the character that would pass the column, so a column inside a surrogate pair
    // falls back to the character's start: column 1 before a leading U+1F600 gives index 0.
    if (units > position.Character) break;
  }
  return start + at;
}

TextPosition PositionOf(const EditorText& text, std::size_t index, PositionEncoding encoding) {
  index = std::min(index, TextSize(text.Bytes));
  TextPosition position;
  const std::size_t shown = ShownLineCount(text.Bytes);
  // The text's end behind a final line end lies on the extra empty line, which ShownLineHolding
  // does not know.
  position.Line = shown == 0 || (EditorLineCount(text) > shown && index == TextSize(text.Bytes))
                      ? EditorLineCount(text) - 1
                      : ShownLineHolding(text.Bytes, index);
  const std::size_t start = LineStart(text, position.Line);
  const std::string_view bytes = BytesAt(text.Bytes, start, index - start);
  for (std::size_t at = 0; at < bytes.size(); ++at)
    position.Character += LengthIn(CharacterAt(text, start + at, bytes[at]), encoding);
  return position;
}

std::optional<std::size_t> FirstUnmapped(const EditorText& text, std::size_t start, std::size_t end) {
  const auto found = UnmappedFrom(text.Unmapped, start);
  // The list is sorted, so if its first entry from `start` on is not before `end`, no other is.
  if (found == text.Unmapped.end() || found->first >= end) return std::nullopt;
  return found->first;
}

std::string EditorUtf8(const EditorText& text) {
  std::string utf8;
  for (std::size_t block = 0; block < text.Bytes.Blocks.size(); ++block) {
    const std::string_view bytes = BlockBytes(text.Bytes, block);
    // Unmapped counts from the text's start, so the block's own start is added to each offset.
    const std::size_t start = text.Bytes.Starts[block];
    for (std::size_t at = 0; at < bytes.size(); ++at) AppendUtf8(utf8, CharacterAt(text, start + at, bytes[at]));
  }
  return utf8;
}

std::string EditorUtf8OfBytes(const EditorText& text, std::string_view bytes) {
  std::string utf8;
  utf8.reserve(bytes.size());
  // These bytes are not the text's own, so Unmapped is not consulted and a '?' stays a '?'. With
  // LfLineEnds "A\r\nB" gives "A\nB", and a lone CR becomes an LF as well.
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // The file's CR LF is one line end, an LF in the editor's text.
    if (text.LfLineEnds && bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    AppendUtf8(utf8, TextCharacterOf(text, bytes[at]));
  }
  return utf8;
}

std::string Utf8OfBytes(std::string_view bytes, FileEncoding encoding) {
  std::string utf8;
  // Room for pure ASCII; other characters take more than one byte and let the string grow.
  utf8.reserve(bytes.size());
  for (const char byte : bytes) AppendUtf8(utf8, CharacterOfByte(byte, encoding));
  return utf8;
}
