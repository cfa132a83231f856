#include "record_line.hpp"

#include "trim_blanks.hpp"

void PrepareRecordLine(std::string& line) {
  TrimBlanks(line);
  if (!line.empty() && line.front() == '#') line.erase(0, 1);
}
