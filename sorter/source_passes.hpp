#pragma once
// The two passes over the source: the header, stored as read line by line,
// then the body, read whole, each line with its callsign group normalised
// and stored for the sort.
// Each line read is counted on the console. A pass that meets a line it
// cannot take returns the message that ends the run, and leaves the ending
// to its caller.
#include <cstdint>
#include <optional>
#include <string>

#include "line_list.hpp"
#include "sorter_settings.hpp"
#include "text_file.hpp"

struct SourceReading {
  TextReader File;
  std::int32_t LinesRead = 0;
  std::string Line;
  bool ShowCount = true;  // false: the lines are counted but not shown (no console)
};

// The message that ends the run, or nothing when the pass went through.
using PassStop = std::optional<std::string>;

// Stores the header lines as read; `complete` tells whether the header ended
// before the input did.
PassStop ReadHeader(const SorterSettings& settings, SourceReading& source, LineList& lines, bool& complete);

PassStop ReadBody(SourceReading& source, LineList& lines);
