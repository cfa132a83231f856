#include "source_passes.hpp"

#include <charconv>

#include "active_console.hpp"
#include "body_lines.hpp"
#include "bounded_string.hpp"
#include "text_lines.hpp"
#include "whole_number.hpp"

namespace {

std::string LongLineMessage(const SourceReading& source) {
  return "Zeile " + FormatNumber(source.LinesRead + 1) + " ist laenger als 255 Zeichen!";
}

// Counts lines read and shows the running count over the previous one.
void CountLines(SourceReading& source, std::int32_t lines = 1) {
  source.LinesRead += lines;
  char count[16];
  char* end = std::to_chars(count, count + sizeof count - 1, source.LinesRead).ptr;
  *end++ = '\r';
  ActiveConsole().WriteCount(std::string_view(count, static_cast<std::size_t>(end - count)));
}

// Reads the next line and counts it. A line too long to keep whole ends the
// run before anything is written.
PassStop ReadCountedLine(SourceReading& source) {
  if (ReadTextLine(source.file, source.line) > kLineCapacity) return LongLineMessage(source);
  CountLines(source);
  return std::nullopt;
}

}  // namespace

PassStop ReadHeader(const SorterSettings& settings, SourceReading& source, LineList& lines, bool& complete) {
  complete = false;
  switch (settings.SortMode) {
    case SorterMode::WholeFile:
      complete = true;
      return std::nullopt;
    case SorterMode::FromLine:
      while (source.LinesRead < settings.StartLine && !AtEndOfText(source.file)) {
        if (PassStop stop = ReadCountedLine(source)) return stop;
        AppendLine(lines, source.line);
      }
      complete = !AtEndOfText(source.file);
      return std::nullopt;
    case SorterMode::AfterWord:
      while (!complete && !AtEndOfText(source.file)) {
        if (PassStop stop = ReadCountedLine(source)) return stop;
        AppendLine(lines, source.line);
        complete = Search(settings.SearchWord, source.line) > 0;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

// The rest of the file is read whole and its lines prepared side by side,
// then placed in input order up to the first fault, if any. The count goes
// on a block of lines at a time: each count covers the ones before it.
PassStop ReadBody(SourceReading& source, LineList& lines) {
  lines.bodyText = ReadRestOfText(lines.plan, source.file);
  PreparedBody body = PrepareBody(lines.plan, lines.bodyText);
  std::size_t total = 0;
  for (const std::vector<std::string_view>& block : body.blocks) total += block.size();
  lines.body.reserve(total);
  for (std::vector<std::string_view>& block : body.blocks) {
    for (std::string_view line : block) AddStoredLine(lines, line);
    if (!block.empty()) CountLines(source, static_cast<std::int32_t>(block.size()));
    block = {};
  }
  switch (body.fault.kind) {
    case BodyFault::None: return std::nullopt;
    case BodyFault::LineTooLong: return LongLineMessage(source);
    case BodyFault::MissingClosingBracket:
      CountLines(source);
      return "Fehlende Klammer-Zu in Zeile " + FormatNumber(source.LinesRead) + "!";
    case BodyFault::CallsignTooLong:
      CountLines(source);
      return "Zu langes Rufzeichen \"" + body.fault.token + "\" in Zeile " + FormatNumber(source.LinesRead) + "!";
  }
  return std::nullopt;
}
