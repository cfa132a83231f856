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
constexpr std::size_t kPageSize = 4096;

// A buffer of `size` bytes, its pages faulted in side by side: one thread
// touching them one by one takes far longer. The first `kept` bytes of `old`
// are copied over.
std::unique_ptr<char[]> FreshBuffer(const WorkPlan& plan, std::size_t size, const char* old, std::size_t kept) {
  std::unique_ptr<char[]> buffer(new char[size]);
  const std::size_t pages = (size + kPageSize - 1) / kPageSize;
  ForEachBlock({plan.Workers, plan.MinBlockItems}, pages, [&](const WorkBlock& block) {
    for (std::size_t page = block.Begin; page < block.End; ++page) buffer[page * kPageSize] = 0;
  });
  std::copy_n(old, kept, buffer.get());
  return buffer;
}

}  // namespace

WholeText ReadRestOfText(const WorkPlan& plan, TextReader& reader) {
  std::size_t expected = 0;
  struct stat info {};
  if (::fstat(reader.fd, &info) == 0 && info.st_size > 0) expected = static_cast<std::size_t>(info.st_size);
  WholeText text;
  std::size_t room = 0;
  const auto makeRoom = [&](std::size_t wanted, const char* from, std::size_t kept) {
    if (wanted <= room) return;
    text.bytes = FreshBuffer(plan, wanted, from, kept);
    room = wanted;
  };
  // Room for the whole file and one byte more, so that the read which finds
  // the end needs no larger buffer.
  makeRoom(std::max(reader.filled - reader.position, expected + 1), reader.buffer.data() + reader.position,
           reader.filled - reader.position);
  text.size = reader.filled - reader.position;
  reader.position = reader.filled;
  // Where the first character 26 in [from, size) stands, or the size.
  const auto endOfTextFrom = [&text](std::size_t from) {
    const void* found = std::memchr(text.bytes.get() + from, kEndOfText, text.size - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.bytes.get()) : text.size;
  };
  std::size_t end = endOfTextFrom(0);
  while (end == text.size && !reader.physicalEnd) {
    if (text.size == room) {
      std::unique_ptr<char[]> old = std::move(text.bytes);
      room = 0;
      makeRoom(2 * text.size + kReadSize, old.get(), text.size);
    }
    const std::size_t got = ReadTextBytes(reader, text.bytes.get() + text.size, room - text.size);
    const std::size_t before = text.size;
    text.size += got;
    reader.physicalEnd = got == 0;
    end = endOfTextFrom(before);
  }
  text.size = end;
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
