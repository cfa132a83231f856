#include "unified_diff.hpp"

#include <algorithm>

#include "whole_number.hpp"

namespace {

constexpr std::size_t kContextLines = 3;

// A line of the file that a change falls in, its bytes from Start to End
// (behind its line feed, if it has one), and the line as changed.
struct ChangedLine {
  std::size_t Number;  // counted from 1
  std::size_t Start;
  std::size_t End;
  std::string Changed;
};

// Whether the byte at `at` ends a line of the diff: a line feed, or a CR
// that no line feed follows.
bool EndsLine(std::string_view file, std::size_t at) {
  return file[at] == '\n' || (file[at] == '\r' && (at + 1 == file.size() || file[at + 1] != '\n'));
}

std::size_t LineStartBefore(std::string_view file, std::size_t at) {
  while (at > 0 && !EndsLine(file, at - 1)) --at;
  return at;
}

std::size_t LineEndFrom(std::string_view file, std::size_t at) {
  for (const std::size_t size = file.size(); at < size; ++at)
    if (EndsLine(file, at)) return at + 1;
  return file.size();
}

std::size_t LineEndsIn(std::string_view file, std::size_t from, std::size_t to) {
  std::size_t ends = 0;
  for (; from < to; ++from) ends += EndsLine(file, from) ? 1 : 0;
  return ends;
}

std::vector<ChangedLine> ChangedLines(std::string_view file, const std::vector<ByteChange>& changes) {
  std::vector<ChangedLine> lines;
  std::size_t counted = 0;  // line feeds are counted up to here
  std::size_t number = 1;
  for (std::size_t next = 0; next < changes.size();) {
    const std::size_t start = LineStartBefore(file, changes[next].Start);
    const std::size_t end = LineEndFrom(file, changes[next].Start + changes[next].Length);
    number += LineEndsIn(file, counted, start);
    counted = start;
    std::string changed;
    std::size_t copied = start;
    for (; next < changes.size() && changes[next].Start < end; ++next) {
      changed.append(file.substr(copied, changes[next].Start - copied));
      changed.append(changes[next].Replacement);
      copied = changes[next].Start + changes[next].Length;
    }
    changed.append(file.substr(copied, end - copied));
    lines.push_back({number, start, end, std::move(changed)});
  }
  return lines;
}

void AppendLine(std::string& diff, char prefix, std::string_view line) {
  diff.push_back(prefix);
  diff.append(line);
  if (!line.empty() && line.back() == '\r') {
    diff.push_back('\n');
  } else if (line.empty() || line.back() != '\n') {
    diff.append("\n\\ No newline at end of file\n");
  }
}

// The context lines from `at` up to `end` (line starts), each with a blank in front.
void AppendContext(std::string& diff, std::string_view file, std::size_t at, std::size_t end) {
  while (at < end) {
    const std::size_t lineEnd = LineEndFrom(file, at);
    AppendLine(diff, ' ', file.substr(at, lineEnd - at));
    at = lineEnd;
  }
}

// The start of the line `count` lines before the line that starts at `at`,
// or of the first line; `count` becomes the number of lines stepped over.
std::size_t LinesBack(std::string_view file, std::size_t at, std::size_t& count) {
  std::size_t stepped = 0;
  while (stepped < count && at > 0) {
    at = LineStartBefore(file, at - 1);
    ++stepped;
  }
  count = stepped;
  return at;
}

std::size_t LinesOn(std::string_view file, std::size_t at, std::size_t count, std::size_t& stepped) {
  stepped = 0;
  while (stepped < count && at < file.size()) {
    at = LineEndFrom(file, at);
    ++stepped;
  }
  return at;
}

}  // namespace

std::string UnifiedDiff(std::string_view name, std::string_view file, const std::vector<ByteChange>& changes) {
  if (changes.empty()) return {};
  const std::vector<ChangedLine> lines = ChangedLines(file, changes);
  // patch ends a name at its first blank unless a tab ends it (as diff's
  // date follows one): so a name with a blank gets a tab behind it.
  const std::string shown = std::string(name) + (name.find(' ') == std::string_view::npos ? "" : "\t");
  std::string diff = "--- " + shown + "\n+++ " + shown + "\n";
  for (std::size_t first = 0; first < lines.size();) {
    // The hunk takes every changed line that is at most twice the context
    // behind the one before it.
    std::size_t last = first;
    while (last + 1 < lines.size() && lines[last + 1].Number - lines[last].Number <= 2 * kContextLines + 1) ++last;
    std::size_t before = kContextLines;
    const std::size_t hunkStart = LinesBack(file, lines[first].Start, before);
    std::size_t after = 0;
    const std::size_t hunkEnd = LinesOn(file, lines[last].End, kContextLines, after);
    const std::size_t firstNumber = lines[first].Number - before;
    const std::size_t count = lines[last].Number + after - firstNumber + 1;
    const std::string range =
        FormatNumber(static_cast<std::int64_t>(firstNumber)) + "," + FormatNumber(static_cast<std::int64_t>(count));
    diff += "@@ -" + range + " +" + range + " @@\n";
    AppendContext(diff, file, hunkStart, lines[first].Start);
    for (std::size_t at = first; at <= last;) {
      // A run of changed lines that follow one another: first as they were, then as they are.
      std::size_t runEnd = at + 1;
      while (runEnd <= last && lines[runEnd].Number == lines[runEnd - 1].Number + 1) ++runEnd;
      for (std::size_t line = at; line < runEnd; ++line)
        AppendLine(diff, '-', file.substr(lines[line].Start, lines[line].End - lines[line].Start));
      for (std::size_t line = at; line < runEnd; ++line) AppendLine(diff, '+', lines[line].Changed);
      AppendContext(diff, file, lines[runEnd - 1].End, runEnd <= last ? lines[runEnd].Start : hunkEnd);
      at = runEnd;
    }
    first = last + 1;
  }
  return diff;
}

bool HasLinesEndingInCrAlone(std::string_view file) {
  for (std::size_t at = file.find('\r'); at != std::string_view::npos; at = file.find('\r', at + 1))
    if (at + 1 == file.size() || file[at + 1] != '\n') return true;
  return false;
}
