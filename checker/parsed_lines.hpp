#pragma once
// What a block of map-file lines keeps of each line's parse, side by side in
// arrays of the block: whether its callsign passed and whether it is faulty,
// the key of its station, and the link entries of a sound line.
#include <cstdint>
#include <optional>
#include <vector>

#include "record_parser.hpp"

// The bits of a line's outcome.
inline constexpr std::uint8_t kCallsignPassed = 1;
inline constexpr std::uint8_t kFaulty = 2;

struct ParsedLines {
  std::vector<std::uint8_t> Outcomes;  // the bits of its outcome, one a line
  std::vector<CallsignKey> Keys;       // one a line; 0 when the callsign failed
  std::vector<std::uint32_t> LinkCounts;
  std::vector<CallsignKey> LinkKeys;  // of lines without a fault
  std::vector<char> LinkTypes;
  std::optional<CallsignKey> LastPassed;  // the key of the last line whose callsign passed
};

// Room for `lines` lines and two entries a line, so that the arrays are
// seldom moved as they grow.
inline void ReserveParsedLines(ParsedLines& parsed, std::size_t lines) {
  parsed.Outcomes.reserve(lines);
  parsed.Keys.reserve(lines);
  parsed.LinkCounts.reserve(lines);
  parsed.LinkKeys.reserve(2 * lines);
  parsed.LinkTypes.reserve(2 * lines);
}

// Defined here, called once a line: the loops that read a block inline it.
inline void AppendParsedLine(ParsedLines& parsed, const RecordParse& parse) {
  const bool passed = parse.Reached > RecordStage::Callsign;
  parsed.Outcomes.push_back(static_cast<std::uint8_t>((passed ? kCallsignPassed : 0) | (parse.Faulty ? kFaulty : 0)));
  parsed.Keys.push_back(passed ? parse.Key : 0);
  if (passed) parsed.LastPassed = parse.Key;
  const std::size_t kept = parse.Faulty ? 0 : parse.Links.size();
  parsed.LinkCounts.push_back(static_cast<std::uint32_t>(kept));
  for (std::size_t link = 0; link < kept; ++link) {
    parsed.LinkKeys.push_back(parse.Links[link].Key);
    parsed.LinkTypes.push_back(parse.Links[link].LinkType);
  }
}
