/*
 * Sorts a map text in memory, or counts its header lines, with the same reading passes as a run on
 * a file. ReadFromBytes stands in for the file, ReadHeader and ReadBody fill the LineList, and
 * WalkLines gives the lines back in final order. The header must be read first, since the body is
 * whatever it leaves.
 */
#include "map_text_sort.hpp"

#include <algorithm>
#include <cstring>

#include "line_list.hpp"
#include "source_passes.hpp"

namespace {

// The source read from the bytes, its count shown nowhere.
void ReadFromBytes(SourceReading& source, std::string_view bytes) {
  source.ShowCount = false;
  source.File.Buffer.resize(1 << 16);
  // Keeps its own position between calls and returns 0 once the bytes are used up. It holds only a
  // view, so the bytes must outlive the source.
  source.File.ReadBytes = [bytes, position = std::size_t{0}](char* into, std::size_t room) mutable -> ssize_t {
    const std::size_t count = std::min(room, bytes.size() - position);
    std::memcpy(into, bytes.data() + position, count);
    position += count;
    return static_cast<ssize_t>(count);
  };
}

}  // namespace

SortedMapText SortMapText(const SorterSettings& settings, std::string_view bytes) {
  SourceReading source;
  ReadFromBytes(source, bytes);
  LineList lines;
  CreateLineList(lines);
  lines.Plan = MachineWorkPlan();
  SortedMapText sorted;
  bool headerComplete = false;
  if (PassStop stop = ReadHeader(settings, source, lines, headerComplete)) {
    sorted.Stop = *stop;
    return sorted;
  }
  if (!headerComplete) return sorted;
  if (PassStop stop = ReadBody(source, lines)) {
    sorted.Stop = *stop;
    return sorted;
  }
  std::string& text = sorted.Text.emplace();
  text.reserve(bytes.size() + 2);
  WalkLines(lines, [&text](std::string_view line) {
    text.append(line);
    text.append("\r\n");
  });
  return sorted;
}

std::size_t HeaderLineCount(const SorterSettings& settings, std::string_view bytes) {
  SourceReading source;
  ReadFromBytes(source, bytes);
  LineList lines;
  CreateLineList(lines);
  bool complete = false;
  const bool stopped = ReadHeader(settings, source, lines, complete).has_value();
  // A line too long stops the pass before it is counted: if the third line is too long, LinesRead
  // is 2 and the result 3.
  return static_cast<std::size_t>(source.LinesRead) + (stopped ? 1 : 0);
}
