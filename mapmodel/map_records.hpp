#pragma once
// The lines of a map text read as records, as velcheck reads them, each line
// in its own bytes. A line with a fault, or one that velcheck would report as
// a double entry, is faulty: its reports are kept and it counts for nothing
// else, so the stations and links come from the sound lines alone.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "error_list.hpp"
#include "record_line.hpp"
#include "record_parser.hpp"
#include "text_lines.hpp"
#include "work_blocks.hpp"

struct MapRecords {
  BulkVector<LineSpan> Lines;            // every line of the text, without its line end
  BulkVector<char> Sound;                // one a line
  BulkVector<char> Faulty;               // one a line: a fault of its own, not only a double entry
  std::vector<ReportedFault> Faults;     // of the faulty lines, in line order, in velcheck's words
  BulkVector<CallsignKey> Keys;          // one a line: its station's key, 0 when its callsign failed
  BulkVector<char> Passed;               // one a line: its callsign passed (an empty one passes, with key 0)
  BulkVector<std::uint32_t> LinkStarts;  // one a line and one more: where its entries start
  BulkVector<CallsignKey> LinkKeys;      // every entry of the sound lines and double entries, in line and list order
  BulkVector<char> LinkTypes;
};

// Reads every line of the text (a map file's bytes before a character 26).
MapRecords ReadMapRecords(const WorkPlan& plan, std::string_view text);

// Adds velcheck's reports of a line that is not sound (line counted from
// 0): the double entry first, then its fault; `parse` is scratch room.
void ReportLine(std::string_view text, const LineSpan& span, std::size_t line, bool doubleEntry, bool faulty,
                RecordParse& parse, std::vector<ReportedFault>& faults);
