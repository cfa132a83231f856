#include "text_lines.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "bounded_string.hpp"
#include "program_exit.hpp"
#include "system_calls.hpp"

namespace {

constexpr char kEndOfText = 26;
constexpr std::size_t kReadSize = 1 << 20;
// A worker reads at least this many bytes for each item of a block of the
// plan's: 1 MB for the machine's plan, a few bytes for a test's tiny blocks.
constexpr std::size_t kReadBytesPerItem = 256;
constexpr std::size_t kPageSize = 4096;

// A buffer of `size` bytes, its pages faulted in side by side: one thread
// touching them one by one takes far longer. The first `kept` bytes of `old`
// are copied over.
BulkVector<char> FreshBuffer(const WorkPlan& plan, std::size_t size, const char* old, std::size_t kept) {
  BulkVector<char> buffer(size);
  const std::size_t pages = (size + kPageSize - 1) / kPageSize;
  ForEachBlock({plan.Workers, plan.MinBlockItems}, pages, [&](const WorkBlock& block) {
    for (std::size_t page = block.Begin; page < block.End; ++page) buffer[page * kPageSize] = 0;
  });
  std::copy_n(old, kept, buffer.data());
  return buffer;
}

// Reads the `bytes` that the file holds behind the reader into `into`, in
// blocks side by side, each also searched for a character 26; moves the
// reader past what it read. Returns how many bytes lie in order from the
// start (fewer when the file ended sooner than it said) and, in `endOfText`,
// where the first character 26 among them stands, or that number.
std::size_t ReadAheadSideBySide(const WorkPlan& plan, TextReader& reader, char* into, std::size_t bytes,
                                std::size_t& endOfText) {
  const WorkPlan bytePlan{plan.Workers, plan.MinBlockItems * kReadBytesPerItem};
  struct BlockRead {
    ssize_t Got = 0;
    int Error = 0;  // the reason of a failed read, from the worker's thread
    std::size_t EndOfText = 0;
  };
  std::vector<BlockRead> reads(BlockCount(bytePlan, bytes));
  ForEachBlock(bytePlan, bytes, [&](const WorkBlock& block) {
    BlockRead& read = reads[block.Index];
    read.Got = ReadTextBytesAhead(reader, into + block.Begin, block.End - block.Begin, block.Begin);
    if (read.Got < 0) read.Error = errno;
    const auto got = static_cast<std::size_t>(std::max<ssize_t>(read.Got, 0));
    const void* found = std::memchr(into + block.Begin, kEndOfText, got);
    read.EndOfText = found ? static_cast<std::size_t>(static_cast<const char*>(found) - into) : block.Begin + got;
  });
  std::size_t inOrder = 0;
  endOfText = SIZE_MAX;
  for (std::size_t index = 0; index < reads.size(); ++index) {
    if (reads[index].Got < 0) {
      errno = reads[index].Error;
      RuntimeError(kReadFailed);
    }
    const WorkBlock block = BlockAt(bytePlan, bytes, index);
    inOrder += static_cast<std::size_t>(reads[index].Got);
    if (endOfText == SIZE_MAX && reads[index].EndOfText < block.Begin + static_cast<std::size_t>(reads[index].Got))
      endOfText = reads[index].EndOfText;
    if (inOrder < block.End) break;
  }
  endOfText = std::min(endOfText, inOrder);
  SkipTextBytes(reader, inOrder);
  return inOrder;
}

}  // namespace

WholeText ReadRestOfText(const WorkPlan& plan, TextReader& reader) {
  // The bytes that the file holds behind what the reader has read.
  std::size_t expected = 0;
  struct stat info {};
  if (!reader.ReadBytes && ::fstat(reader.Fd, &info) == 0 && info.st_size > reader.Offset)
    expected = static_cast<std::size_t>(info.st_size - reader.Offset);
  const std::size_t kept = reader.Filled - reader.Position;
  const off_t start = reader.Offset - static_cast<off_t>(kept);
  WholeText text;
  // Room for the whole file and one byte more, so that the read which finds
  // the end needs no larger buffer. The reads fault its pages in, side by side.
  std::size_t room = kept + expected + 1;
  text.Bytes = BulkVector<char>(room);
  std::copy_n(reader.Buffer.data() + reader.Position, kept, text.Bytes.data());
  reader.Position = reader.Filled;
  // Where the first character 26 in [from, size) stands, or the size.
  const auto endOfTextFrom = [&text](std::size_t from) {
    const void* found = std::memchr(text.Bytes.data() + from, kEndOfText, text.Size - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.Bytes.data()) : text.Size;
  };
  text.Size = kept;
  std::size_t end = endOfTextFrom(0);
  if (end == text.Size && expected > 0) {
    std::size_t endAhead = 0;
    text.Size += ReadAheadSideBySide(plan, reader, text.Bytes.data() + kept, expected, endAhead);
    end = kept + endAhead;
  }
  while (end == text.Size && !reader.PhysicalEnd) {
    if (text.Size == room) {
      const BulkVector<char> old = std::move(text.Bytes);
      room = 2 * text.Size + kReadSize;
      text.Bytes = FreshBuffer(plan, room, old.data(), text.Size);
    }
    const std::size_t got = ReadTextBytes(reader, text.Bytes.data() + text.Size, room - text.Size);
    const std::size_t before = text.Size;
    text.Size += got;
    reader.PhysicalEnd = got == 0;
    end = endOfTextFrom(before);
  }
  if (end < text.Size) reader.EndOfText = start + static_cast<off_t>(end);
  text.Size = end;
  return text;
}

std::size_t LineStartFrom(std::string_view text, std::size_t position) {
  if (position == 0 || position >= text.size()) return std::min(position, text.size());
  // The CR two places back starts a line at `position` when an LF follows it.
  for (std::size_t search = position - std::min<std::size_t>(position, 2);;) {
    const std::size_t cr = text.find('\r', search);
    if (cr == std::string_view::npos) return text.size();
    std::size_t start = cr + 1;
    if (start < text.size() && text[start] == '\n') ++start;
    if (start >= position) return start;
    search = cr + 1;
  }
}

TextBlock LineBlockAt(std::string_view text, const WorkBlock& bytes) {
  return {LineStartFrom(text, bytes.Begin), std::max(LineStartFrom(text, bytes.Begin), LineStartFrom(text, bytes.End))};
}

std::vector<LineSpan> SplitLines(const WorkPlan& plan, std::string_view text) {
  std::vector<std::vector<LineSpan>> blocks(BlockCount(plan, text.size()));
  ForEachBlock(plan, text.size(), [&](const WorkBlock& bytes) {
    const TextBlock block = LineBlockAt(text, bytes);
    EachLineOf(text, block.From, block.To, [&](const LineSpan& line) { blocks[bytes.Index].push_back(line); });
  });
  std::vector<LineSpan> lines;
  for (const auto& block : blocks) lines.insert(lines.end(), block.begin(), block.end());
  return lines;
}

std::string_view KeptLine(std::string_view text, const LineSpan& line) {
  return text.substr(line.Start, std::min<std::size_t>(line.Length, kLineCapacity));
}

std::size_t LineHolding(std::span<const LineSpan> lines, std::size_t index) {
  const auto after = std::upper_bound(lines.begin(), lines.end(), index,
                                      [](std::size_t at, const LineSpan& line) { return at < line.Start; });
  return after == lines.begin() ? 0 : static_cast<std::size_t>(after - lines.begin()) - 1;
}
