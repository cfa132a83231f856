#pragma once
// Lines sorted by callsign key in radix passes over two characters at a
// time: a key's bytes are zero or a callsign character ('0'-'9', 'A'-'Z'),
// 37 values each, so a pass has 37 * 37 buckets whatever the callsigns look
// like. Each pass keeps the order of equal buckets, and so the sort keeps the
// order of lines of one key.
#include <cstdint>

#include "station_index.hpp"
#include "work_blocks.hpp"

struct KeyedLine {
  CallsignKey Key;
  std::uint32_t Line;  // counted from 0
  bool operator==(const KeyedLine&) const = default;
};

// Sorts the lines by key, lines of one key in their order before; each pass
// counts and moves the blocks of `plan` side by side.
void SortByCallsign(const WorkPlan& plan, BulkVector<KeyedLine>& lines);
