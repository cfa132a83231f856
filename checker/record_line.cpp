/*
 * Cuts a line down to its record, trimming first so that an indented '#' is found.
 */
#include "record_line.hpp"

#include "trim_blanks.hpp"

std::string_view RecordLine(std::string_view line) {
  line = TrimmedBlanks(line);
  // Blanks behind the '#' stay: "# A,B" gives " A,B".
  if (!line.empty() && line.front() == '#') line.remove_prefix(1);
  return line;
}

std::string_view RecordText(std::string_view text, const LineSpan& line) { return RecordLine(KeptLine(text, line)); }
