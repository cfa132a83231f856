#pragma once
// What velfix does to a map text: every one-sided link added back at the
// partner's line (or dropped with DropOneSided), every link to a station
// without a line dropped with DropMissing, mistyped links left as they are,
// and so are links whose answer a faulty line or a double entry of the
// partner may hold; each repair as a change of the bytes of one line's link
// list, which reads every entry it read before but the repair, refused when
// the line would be longer than 255 characters or when an entry of blanks
// would be read no more; each repair and each link left named in a note.
#include <cstddef>
#include <string_view>
#include <vector>

#include "byte_change.hpp"
#include "error_list.hpp"
#include "station_index.hpp"
#include "work_blocks.hpp"

struct RepairOptions {
  bool DropOneSided = false;
  bool DropMissing = false;
  // With DropMissing, only the links to the station of this key are dropped
  // (an editor's repair of one link); 0 drops them all.
  CallsignKey OnlyMissing = 0;
  // The map file's header block, its leading lines: never judged, reported
  // or changed.
  std::size_t HeaderLines = 0;
};

// Links, each a pair of stations, however often its entries stand in the
// lists; stations without a line counted as velcheck counts them, once each.
struct RepairCounts {
  std::size_t OneSided = 0;             // added back, or dropped
  std::size_t MissingDropped = 0;       // stations without a line, every link to them dropped
  std::size_t MissingLeft = 0;          // stations without a line, linked to still
  std::size_t Mistyped = 0;             // left as they are, or made so by a repair (below)
  std::size_t Refused = 0;              // by the line limit
  std::size_t RefusedBesideBlanks = 0;  // a drop that would leave an entry of blanks unread
  std::size_t LeftBesideFaults = 0;     // to a station with a faulty line or a double entry
  // What velcheck makes of the same text behind the header: it checks no
  // link while a line is faulty, and otherwise reports each odd entry and
  // each station without a line.
  std::size_t HeaderLines = 0;
  std::size_t SkippedLines = 0;
  std::size_t VelcheckLinkFaults = 0;
  std::size_t Repairs() const { return OneSided + MissingDropped; }
  std::size_t Left() const { return MissingLeft + Mistyped + Refused + RefusedBesideBlanks + LeftBesideFaults; }
};

struct RepairPlan {
  std::vector<ReportedFault> Faults;  // of the skipped lines, in velcheck's words
  // Every repair made, every link left as it is and why, in line order.
  std::vector<ReportedFault> Notes;
  std::vector<ByteChange> Changes;  // one a repaired line, the bytes that differ, in line order
  RepairCounts Counts;
};

// `text` is a map file's bytes before a character 26.
RepairPlan PlanRepairs(const WorkPlan& plan, std::string_view text, const RepairOptions& options);
