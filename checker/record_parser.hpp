#pragma once
// One map-file line as a station record:
//   callsign,locator,type,frequency,radius,(link list) dropped text,comment
// ReadRecord takes a line apart on its own; ParseRecord files what it found
// in a station index.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "error_list.hpp"
#include "station_index.hpp"

// How far a line got: every field before the one named here was accepted.
enum class RecordStage : std::uint8_t { Callsign, Locator, StationType, Frequency, Radius, LinkList, Comment, Whole };

struct LinkKey {
  CallsignKey Key = 0;
  char LinkType = ' ';
  bool operator==(const LinkKey&) const = default;
};

struct RecordParse {
  RecordStage Reached = RecordStage::Callsign;
  bool Faulty = false;
  ErrorCode Fault{};
  std::string FaultText;  // what the fault's message names, if anything
  // The part of the line at fault (a view into it): the field whose content
  // is wrong, or the text where a missing comma or bracket was looked for.
  std::string_view FaultSpan;
  std::string_view Callsign;  // as written, trimmed
  CallsignKey Key = 0;        // of the upper-cased callsign's first 8 characters
  std::string_view Locator;
  std::uint8_t StationType = 0;
  std::int32_t Frequency = 0;
  std::uint16_t Radius = 0;
  // The three numbers' fields as written, trimmed.
  std::string_view TypeText;
  std::string_view FrequencyText;
  std::string_view RadiusText;
  // The link list's entries in list order. On LinkCallsignInvalid the last
  // one is the rejected entry, with its mark as type and no usable key.
  std::vector<LinkKey> Links;
  // When set, gets each entry's text as written (trimmed, its mark included),
  // in list order: for an editor that points at the entries.
  std::vector<std::string_view>* LinkTexts = nullptr;
  std::string_view Comment;
};

// Whether a line is a double entry: its callsign passed, with the key of the
// last line before it whose callsign passed, `previous` (before any, 0: the
// key of the empty callsign, which the previous callsign is at the start, so
// that an empty callsign on the first line to pass is a double entry). Moves
// `previous` on to the line.
inline bool CheckDoubleEntry(CallsignKey& previous, bool callsignPassed, CallsignKey key) {
  if (!callsignPassed) return false;
  const bool repeated = key == previous;
  previous = key;
  return repeated;
}

struct ParserState {
  CallsignKey PreviousKey = 0;  // of the last line whose callsign passed
  RecordParse Parse;            // of the line at hand
};

// Reads the line's fields up to its first fault, or all of them; the views
// point into `line`. The line is already trimmed and freed of a leading '#'.
void ReadRecord(std::string_view line, RecordParse& parse);

// Files the line's station and links in the index and reports each fault
// under errors.CurrentLine: a double entry (the callsign equals that of the
// last line whose callsign passed) first, then the line's fault. Every fault
// but a double entry ends the parse; what was stored before it stays.
void ParseRecord(std::string_view line, ParserState& state, StationIndex& index, ErrorList& errors);
