#include "source_passes.hpp"

#include <charconv>

#include "active_console.hpp"
#include "body_lines.hpp"
#include "bounded_string.hpp"
#include "header_block.hpp"
#include "text_lines.hpp"
#include "whole_number.hpp"

namespace {

std::string LongLineMessage(const SourceReading& source) {
  return "Zeile " + FormatNumber(source.LinesRead + 1) + " ist laenger als " + std::to_string(kLineCapacity) +
         " Zeichen!";
}

// Counts lines read and shows the running count over the previous one.
void CountLines(SourceReading& source, std::int32_t lines = 1) {
  source.LinesRead += lines;
  if (!source.ShowCount) return;
  char count[16];
  char* end = std::to_chars(count, count + sizeof count - 1, source.LinesRead).ptr;
  *end++ = '\r';
  ActiveConsole().WriteCount(std::string_view(count, static_cast<std::size_t>(end - count)));
}

// Reads the next line and counts it. A line too long to keep whole ends the
// run before anything is written.
PassStop ReadCountedLine(SourceReading& source) {
  if (ReadTextLine(source.File, source.Line) > kLineCapacity) return LongLineMessage(source);
  CountLines(source);
  return std::nullopt;
}

}  // namespace

PassStop ReadHeader(const SorterSettings& settings, SourceReading& source, LineList& lines, bool& complete) {
  complete = false;
  switch (settings.SortMode) {
    case SorterMode::WholeFile: complete = true; return std::nullopt;
    case SorterMode::FromLine:
      while (source.LinesRead < settings.StartLine && !AtEndOfText(source.File)) {
        if (PassStop stop = ReadCountedLine(source)) return stop;
        AppendLine(lines, source.Line);
      }
      complete = !AtEndOfText(source.File);
      return std::nullopt;
    case SorterMode::AfterWord:
      while (!complete && !AtEndOfText(source.File)) {
        if (PassStop stop = ReadCountedLine(source)) return stop;
        AppendLine(lines, source.Line);
        complete = HoldsHeaderWord(settings.SearchWord, source.Line);
      }
      return std::nullopt;
  }
  return std::nullopt;
}

// The rest of the file is read whole and its lines prepared and placed side
// by side, up to the first fault, if any. The count goes on a block of lines
// at a time: each count covers the ones before it.
PassStop ReadBody(SourceReading& source, LineList& lines) {
  lines.BodyText = ReadRestOfText(lines.Plan, source.File);
  PreparedBody body = PrepareBody(lines);
  for (std::size_t blockLines : body.BlockLines)
    if (blockLines > 0) CountLines(source, static_cast<std::int32_t>(blockLines));
  switch (body.Fault.Form) {
    case BodyFault::Kind::None: return std::nullopt;
    case BodyFault::Kind::LineTooLong: return LongLineMessage(source);
    case BodyFault::Kind::MissingClosingBracket:
      CountLines(source);
      return "Fehlende Klammer-Zu in Zeile " + FormatNumber(source.LinesRead) + "!";
    case BodyFault::Kind::CallsignTooLong:
      CountLines(source);
      return "Zu langes Rufzeichen \"" + body.Fault.Token + "\" in Zeile " + FormatNumber(source.LinesRead) + "!";
  }
  return std::nullopt;
}
