#pragma once
// The checker's two phases over a whole map text at once, the work of each
// spread over blocks of lines and of stations. They give the reports of
// ParseRecord line by line followed by CheckLinkLists, in the same order,
// without building a station index: the record phase keeps each line's
// callsign key and link entries, and the link phase sorts the lines by
// callsign, which numbers the stations in callsign order and puts each
// station's lines side by side.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "error_list.hpp"
#include "record_parser.hpp"
#include "text_lines.hpp"
#include "work_blocks.hpp"

// What the link check needs of the lines, when they are all sound. The keys
// stay in the blocks of lines that read them, in block order: they are read
// once, block by block.
struct MapLinks {
  std::vector<std::vector<CallsignKey>> LineKeys;  // a block's: one a line
  std::vector<std::vector<CallsignKey>> LinkKeys;  // a block's: its lines' entries, in line order and list order
  BulkVector<std::uint32_t> LinkStarts;            // one a line and one more: where its entries start
  BulkVector<char> LinkTypes;                      // every entry, in line order and list order
};

// Shows that the lines `first` to `last` are read; `counts` holds their
// numbers as the running counter writes them to a file (AppendCounts).
using ShowLines = std::function<void(std::int32_t first, std::int32_t last, std::string_view counts)>;

// Checks every line of the text (without a character 26) as a record,
// reporting under its line number, and leaves errors.CurrentLine at the
// number of lines. `showLines` is called in line order for ranges of line
// numbers, once the lines of each range are read. Without any fault, what
// the link check needs goes to `links`. The text is released once it is no
// longer needed, before `links` is filled.
void CheckRecordLines(const WorkPlan& plan, WholeText& text, ErrorList& errors, MapLinks& links,
                      const ShowLines& showLines);

// CheckLinkLists on the stations of sound lines; consumes `links`.
void CheckMapLinks(const WorkPlan& plan, MapLinks& links, ErrorList& errors);
