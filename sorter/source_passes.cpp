#include "source_passes.hpp"

#include <charconv>

#include "active_console.hpp"
#include "bounded_string.hpp"
#include "callsign_group.hpp"
#include "whole_number.hpp"

namespace {

// Reads the next line and shows the running count over the previous one. A
// line too long to keep whole ends the run before anything is written.
PassStop ReadCountedLine(SourceReading& source) {
  if (ReadTextLine(source.file, source.line) > kLineCapacity)
    return "Zeile " + FormatNumber(source.LinesRead + 1) + " ist laenger als 255 Zeichen!";
  ++source.LinesRead;
  char count[16];
  char* end = std::to_chars(count, count + sizeof count - 1, source.LinesRead).ptr;
  *end++ = '\r';
  ActiveConsole().Write(std::string_view(count, static_cast<std::size_t>(end - count)));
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

PassStop ReadBody(SourceReading& source, LineList& lines) {
  while (!AtEndOfText(source.file)) {
    if (PassStop stop = ReadCountedLine(source)) return stop;
    const GroupOutcome outcome = NormaliseCallsignGroup(source.line);
    const std::string lineNumber = FormatNumber(source.LinesRead);
    if (outcome.kind == GroupOutcome::MissingClosingBracket) return "Fehlende Klammer-Zu in Zeile " + lineNumber + "!";
    if (outcome.kind == GroupOutcome::CallsignTooLong)
      return "Zu langes Rufzeichen \"" + outcome.token + "\" in Zeile " + lineNumber + "!";
    InsertLineOrdered(lines, source.line);
  }
  return std::nullopt;
}
