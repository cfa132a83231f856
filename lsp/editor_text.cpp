#include "editor_text.hpp"

#include <algorithm>
#include <array>

#include "code_page_437.hpp"
#include "utf8.hpp"

namespace {

// Decodes the character at `at` and steps behind it.
char32_t NextCharacter(std::string_view utf8, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t character = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (std::size_t more = 1; more < length && at + more < utf8.size(); ++more)
    character = character << 6 | (static_cast<unsigned char>(utf8[at + more]) & 0x3F);
  at += length;
  return character;
}

// The character of the code page's glyph of a byte of its upper half.
char32_t UpperGlyph(unsigned char byte) {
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
  return kGlyphs[byte - 128];
}

std::optional<char> ByteOf(char32_t c, FileEncoding encoding) {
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
  return std::lower_bound(
      unmapped.begin(), unmapped.end(), index,
      [](const std::pair<std::size_t, char32_t>& entry, std::size_t at) { return entry.first < at; });
}

char32_t CharacterAt(const EditorText& text, std::size_t index) {
  if (text.Bytes[index] == '?') {
    const auto found = UnmappedFrom(text.Unmapped, index);
    if (found != text.Unmapped.end() && found->first == index) return found->second;
  }
  return TextCharacterOf(text, text.Bytes[index]);
}

// Puts the byte of the character at `index`, or a '?' and the character
// on the side (appended: the caller goes in index order).
void PutCharacter(EditorText& text, std::size_t index, char32_t c, UnmappedList& unmapped) {
  const std::optional<char> byte = TextByteOf(text, c);
  if (!byte) unmapped.emplace_back(index, c);
  text.Bytes[index] = byte.value_or('?');
}

std::size_t LengthIn(char32_t character, PositionEncoding encoding) {
  if (encoding == PositionEncoding::Utf16) return character >= 0x10000 ? 2 : 1;
  if (character < 0x80) return 1;
  if (character < 0x800) return 2;
  return character < 0x10000 ? 3 : 4;
}

bool EndsLine(char byte) { return byte == '\r' || byte == '\n'; }

// Where the editor's line ends, its line break excluded.
std::size_t LineEnd(const EditorText& text, std::size_t line) {
  std::size_t end = line + 1 < text.LineStarts.size() ? text.LineStarts[line + 1] : text.Bytes.size();
  if (end > text.LineStarts[line] && line + 1 < text.LineStarts.size()) {
    --end;
    if (end > text.LineStarts[line] && text.Bytes[end] == '\n' && text.Bytes[end - 1] == '\r') --end;
  }
  return end;
}

// The editor's LFs become the bytes' CRs, or the other way round; the lines
// stay where they are.
void ReadLineEndsAnew(EditorText& text, bool lfLineEnds) {
  std::replace(text.Bytes.begin(), text.Bytes.end(), lfLineEnds ? '\n' : '\r', lfLineEnds ? '\r' : '\n');
  text.LfLineEnds = lfLineEnds;
}

void FindLineStarts(EditorText& text) {
  text.LineStarts.assign(1, 0);
  const std::string& bytes = text.Bytes;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (!EndsLine(bytes[at])) continue;
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    text.LineStarts.push_back(at + 1);
  }
}

}  // namespace

void SetEditorText(EditorText& text, std::string utf8, FileEncoding encoding) {
  // Each character takes one byte or more in UTF-8, so its byte is written
  // where it has been read already.
  text.Returns = static_cast<std::size_t>(std::count(utf8.begin(), utf8.end(), '\r'));
  text.LfLineEnds = text.Returns == 0;
  text.Bytes = std::move(utf8);
  text.Encoding = encoding;
  text.Unmapped.clear();
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.Bytes.size(); ++count) {
    const char byte = text.Bytes[at];
    if (static_cast<unsigned char>(byte) < 0x80) {
      text.Bytes[count] = text.LfLineEnds && byte == '\n' ? '\r' : byte;
      ++at;
      continue;
    }
    PutCharacter(text, count, NextCharacter(text.Bytes, at), text.Unmapped);
  }
  text.Bytes.resize(count);
  if (text.Bytes.capacity() > count + count / 16) text.Bytes.shrink_to_fit();
  FindLineStarts(text);
}

void RecodeEditorText(EditorText& text, FileEncoding encoding) {
  if (encoding == text.Encoding) return;
  const UnmappedList old = std::move(text.Unmapped);
  const FileEncoding was = text.Encoding;
  text.Unmapped.clear();
  text.Encoding = encoding;
  auto next = old.begin();
  for (std::size_t at = 0; at < text.Bytes.size(); ++at) {
    const bool wasUnmapped = next != old.end() && next->first == at;
    if (!wasUnmapped && static_cast<unsigned char>(text.Bytes[at]) < 0x80) continue;  // ASCII reads alike
    PutCharacter(text, at, wasUnmapped ? (next++)->second : CharacterOfByte(text.Bytes[at], was), text.Unmapped);
  }
}

std::optional<TextEdit> ReplaceRange(EditorText& text, const TextPosition& from, const TextPosition& to,
                                     std::string_view utf8, PositionEncoding encoding) {
  const std::size_t start = IndexOf(text, from, encoding);
  const std::size_t end = IndexOf(text, to, encoding);
  if (start > end) return std::nullopt;
  std::u32string inserted;
  for (std::size_t at = 0; at < utf8.size();) inserted.push_back(NextCharacter(utf8, at));
  // The editor's CRs after the edit: with none, its LFs are the file's line ends.
  const std::size_t oldSize = text.Bytes.size();
  const auto returns = static_cast<std::size_t>(std::count(inserted.begin(), inserted.end(), U'\r'));
  const std::size_t replaced =
      text.LfLineEnds
          ? 0
          : static_cast<std::size_t>(std::count(text.Bytes.begin() + start, text.Bytes.begin() + end, '\r'));
  const bool lfLineEnds = text.Returns - replaced + returns == 0;
  const bool reread = lfLineEnds != text.LfLineEnds;
  if (reread) ReadLineEndsAnew(text, lfLineEnds);
  text.Returns = text.Returns - replaced + returns;

  EditorText replacement;
  replacement.Encoding = text.Encoding;
  replacement.LfLineEnds = text.LfLineEnds;
  replacement.Bytes.resize(inserted.size());
  UnmappedList added;
  for (std::size_t at = 0; at < inserted.size(); ++at) PutCharacter(replacement, at, inserted[at], added);
  // The string would double its room (even when asked to reserve) where a
  // character typed outgrows it, which for a large document is many times
  // the file: a text that outgrows its room is copied into a little more.
  const std::string& bytes = replacement.Bytes;
  const std::size_t size = text.Bytes.size() - (end - start) + bytes.size();
  if (size > text.Bytes.capacity()) {
    std::string grown;
    grown.reserve(size + size / 32);
    grown.append(text.Bytes, 0, start).append(bytes).append(text.Bytes, end);
    text.Bytes = std::move(grown);
  } else {
    text.Bytes.replace(start, end - start, bytes);
  }
  UnmappedList& unmapped = text.Unmapped;
  auto first = unmapped.begin() + (UnmappedFrom(unmapped, start) - unmapped.cbegin());
  auto last = unmapped.begin() + (UnmappedFrom(unmapped, end) - unmapped.cbegin());
  for (auto kept = last; kept != unmapped.end(); ++kept) kept->first = kept->first - (end - start) + bytes.size();
  for (auto& entry : added) entry.first += start;
  unmapped.insert(unmapped.erase(first, last), added.begin(), added.end());

  // A line start depends on the two characters before it, so those up to
  // the replaced ones and those two past them stay, the latter shifted.
  // The new ones take the old ones' places, in place where there are as
  // many: a large text's starts behind them are only moved.
  std::vector<std::size_t>& starts = text.LineStarts;
  const auto firstChanged = std::lower_bound(starts.begin(), starts.end(), std::max<std::size_t>(start, 1));
  const auto firstKept = std::lower_bound(firstChanged, starts.end(), end + 2);
  std::vector<std::size_t> fresh;
  const std::size_t limit = start + bytes.size() + 2;  // where the kept starts begin now
  for (std::size_t at = start == 0 ? 0 : start - 1; at < text.Bytes.size() && at + 1 < limit; ++at) {
    if (!EndsLine(text.Bytes[at])) continue;
    if (text.Bytes[at] == '\r' && at + 1 < text.Bytes.size() && text.Bytes[at + 1] == '\n') ++at;
    if (at + 1 < limit) fresh.push_back(at + 1);
  }
  const auto kept = firstChanged - starts.begin() + static_cast<std::ptrdiff_t>(fresh.size());
  if (static_cast<std::size_t>(firstKept - firstChanged) == fresh.size())
    std::copy(fresh.begin(), fresh.end(), firstChanged);
  else
    starts.insert(starts.erase(firstChanged, firstKept), fresh.begin(), fresh.end());
  if (bytes.size() != end - start)
    for (auto behind = starts.begin() + kept; behind != starts.end(); ++behind)
      *behind = *behind + bytes.size() - (end - start);
  if (reread) return TextEdit{0, oldSize, text.Bytes.size()};
  return TextEdit{start, end, bytes.size()};
}

std::size_t IndexOf(const EditorText& text, const TextPosition& position, PositionEncoding encoding) {
  if (position.Line >= text.LineStarts.size()) return text.Bytes.size();
  const std::size_t end = LineEnd(text, position.Line);
  std::size_t index = text.LineStarts[position.Line];
  for (std::size_t units = 0; index < end; ++index) {
    units += LengthIn(CharacterAt(text, index), encoding);
    if (units > position.Character) break;
  }
  return index;
}

TextPosition PositionOf(const EditorText& text, std::size_t index, PositionEncoding encoding) {
  index = std::min(index, text.Bytes.size());
  const auto after = std::upper_bound(text.LineStarts.begin(), text.LineStarts.end(), index);
  TextPosition position;
  position.Line = static_cast<std::size_t>(after - text.LineStarts.begin()) - 1;
  for (std::size_t at = text.LineStarts[position.Line]; at < index; ++at)
    position.Character += LengthIn(CharacterAt(text, at), encoding);
  return position;
}

std::optional<std::size_t> FirstUnmapped(const EditorText& text, std::size_t start, std::size_t end) {
  const auto found = UnmappedFrom(text.Unmapped, start);
  if (found == text.Unmapped.end() || found->first >= end) return std::nullopt;
  return found->first;
}

std::string EditorUtf8(const EditorText& text) {
  std::string utf8;
  for (std::size_t at = 0; at < text.Bytes.size(); ++at) AppendUtf8(utf8, CharacterAt(text, at));
  return utf8;
}

std::string EditorUtf8OfBytes(const EditorText& text, std::string_view bytes) {
  std::string utf8;
  utf8.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // The file's CR LF is one line end, an LF in the editor's text.
    if (text.LfLineEnds && bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    AppendUtf8(utf8, TextCharacterOf(text, bytes[at]));
  }
  return utf8;
}

std::string Utf8OfBytes(std::string_view bytes, FileEncoding encoding) {
  std::string utf8;
  utf8.reserve(bytes.size());
  for (const char byte : bytes) AppendUtf8(utf8, CharacterOfByte(byte, encoding));
  return utf8;
}
