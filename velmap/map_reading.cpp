#include "map_reading.hpp"

#include <string>

#include "record_line.hpp"
#include "record_parser.hpp"
#include "text_file.hpp"

namespace {

// Every line, those of the header left empty.
std::vector<std::string> PreparedLines(TextReader& input, const HeaderSetting& setting, HeaderScan& header) {
  std::vector<std::string> lines;
  std::string line;
  while (!AtEndOfText(input)) {
    ReadTextLine(input, line);
    const bool inHeader = !header.Ended && TakeHeaderLine(setting, header, line);
    lines.emplace_back(inHeader ? std::string() : RecordLine(line));
  }
  return lines;
}

}  // namespace

bool ReadMap(std::string_view mapName, MapReading& reading, const HeaderSetting& header) {
  TextReader input;
  reading.OpenError = OpenTextWithReason(input, mapName);
  if (reading.OpenError != 0) return false;
  const std::vector<std::string> lines = PreparedLines(input, header, reading.Header);
  CloseText(input);
  const std::size_t first = reading.Header.Lines;

  // The first pass finds the faulty lines. The parser keeps what a faulty
  // line gave before its fault, so the stations are parsed again, from the
  // sound lines alone.
  std::vector<bool> faulty(lines.size());
  {
    StationIndex everyLine;
    ParserState parser;
    ErrorList errors;
    errors.Collected = &reading.Faults;
    for (std::size_t i = first; i < lines.size(); ++i) {
      errors.CurrentLine = static_cast<std::int32_t>(i + 1);
      const std::size_t before = reading.Faults.size();
      ParseRecord(lines[i], parser, everyLine, errors);
      faulty[i] = reading.Faults.size() != before;
      if (faulty[i]) NoteSkippedLine(reading.Facts, errors.CurrentLine, parser.Parse, reading.Faults.back().Message);
    }
  }

  // Leaving a line out can make its neighbours a double entry that the file
  // does not hold; such reports of the second pass are dropped.
  std::vector<ReportedFault> dropped;
  ParserState parser;
  ErrorList errors;
  errors.Collected = &dropped;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (faulty[i]) {
      ++reading.SkippedLines;
      continue;
    }
    errors.CurrentLine = static_cast<std::int32_t>(i + 1);
    ParseRecord(lines[i], parser, reading.Index, errors);
    NoteSoundLine(reading.Facts, errors.CurrentLine, parser.Parse);
  }
  return true;
}
