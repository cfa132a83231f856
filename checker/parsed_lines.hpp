#pragma once
// What a block of map-file lines keeps of each line's parse, side by side in
// arrays of the block: whether its callsign passed and whether it is faulty,
// the key of its station, and the link entries of a sound line.
#include <cstdint>
#include <optional>
#include <vector>

#include "record_parser.hpp"

enum LineOutcome : std::uint8_t { kCallsignPassed = 1, kFaulty = 2 };

struct ParsedLines {
  std::vector<std::uint8_t> outcomes;  // LineOutcome bits, one a line
  std::vector<CallsignKey> keys;       // one a line; 0 when the callsign failed
  std::vector<std::uint32_t> linkCounts;
  std::vector<CallsignKey> linkKeys;  // of lines without a fault
  std::vector<char> linkTypes;
  std::optional<CallsignKey> lastPassed;  // the key of the last line whose callsign passed
};

// Room for `lines` lines and two entries a line, so that the arrays are
// seldom moved as they grow.
inline void ReserveParsedLines(ParsedLines& parsed, std::size_t lines) {
  parsed.outcomes.reserve(lines);
  parsed.keys.reserve(lines);
  parsed.linkCounts.reserve(lines);
  parsed.linkKeys.reserve(2 * lines);
  parsed.linkTypes.reserve(2 * lines);
}

// Defined here, called once a line: the loops that read a block inline it.
inline void AppendParsedLine(ParsedLines& parsed, const RecordParse& parse) {
  const bool passed = parse.Reached > RecordStage::Callsign;
  parsed.outcomes.push_back(static_cast<std::uint8_t>((passed ? kCallsignPassed : 0) | (parse.Faulty ? kFaulty : 0)));
  parsed.keys.push_back(passed ? parse.Key : 0);
  if (passed) parsed.lastPassed = parse.Key;
  const std::size_t kept = parse.Faulty ? 0 : parse.Links.size();
  parsed.linkCounts.push_back(static_cast<std::uint32_t>(kept));
  for (std::size_t link = 0; link < kept; ++link) {
    parsed.linkKeys.push_back(parse.Links[link].Key);
    parsed.linkTypes.push_back(parse.Links[link].LinkType);
  }
}
