#include "record_parser.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "bounded_string.hpp"
#include "char_sets.hpp"
#include "map_number.hpp"
#include "trim_blanks.hpp"
#include "upcase.hpp"

namespace {

constexpr int kFrequencyScale = 3;  // frequencies are stored in thousandths

struct RecordCursor {
  std::string_view remaining;
  std::string_view field;
};

// The field becomes the trimmed text before the separator at `position`; the
// remaining text loses everything up to and including the separator.
void CutField(RecordCursor& cursor, long position) {
  cursor.field = TrimmedBlanks(cursor.remaining.substr(0, position - 1));
  cursor.remaining.remove_prefix(position);
}

// Cuts one of the first five fields; false when its ',' is missing or the
// field would be empty before trimming.
bool CutCommaField(RecordCursor& cursor) {
  const long comma = Search(",", cursor.remaining);
  if (comma < 2) return false;
  CutField(cursor, comma);
  return true;
}

template <typename Integer>
bool FitsIn(double value) {
  return value >= static_cast<double>(std::numeric_limits<Integer>::min()) &&
         value <= static_cast<double>(std::numeric_limits<Integer>::max());
}

// Each element ends at a ',' or at the end of the list; an empty element
// ends the list. An element is trimmed and upper-cased, and a last character
// that is a link-type mark becomes its type.
void ReadLinkElements(std::string_view list, std::vector<LinkElement>& elements) {
  elements.clear();
  while (!list.empty() && list.front() != ',') {
    const std::size_t comma = std::min(list.find(','), list.size());
    LinkElement& element = elements.emplace_back();
    element.callsign = TrimmedBlanks(list.substr(0, comma));
    list.remove_prefix(std::min(comma + 1, list.size()));
    UpcaseText(element.callsign);
    if (!element.callsign.empty() && InSet(LinkTypeChars, element.callsign.back())) {
      element.linkType = element.callsign.back();
      element.callsign.pop_back();
    }
  }
}

}  // namespace

bool InvalidCallsign(std::string_view text) {
  for (char c : text)
    if (!InSet(CheckCallsignChars, c)) return true;
  return false;
}

void ParseRecord(std::string_view line, ParserState& state, StationIndex& index, ErrorList& errors) {
  using namespace ErrorCodes;
  const auto report = [&errors](ErrorCode code, std::string_view text = "") { WriteError(errors, code, text, ""); };
  RecordCursor cursor{line, {}};

  if (!CutCommaField(cursor)) return report(CommaMissing);
  std::string callsign(cursor.field);
  UpcaseText(callsign);
  if (InvalidCallsign(callsign)) return report(CallsignInvalid, callsign);

  StationRecord& station = FindOrAddStation(index, callsign);
  if (station.Callsign.View() == state.PreviousCallsign.View()) report(DoubleEntry, callsign);
  state.PreviousCallsign = station.Callsign;
  station.LineNo = errors.CurrentLine;

  if (!CutCommaField(cursor)) return report(CommaMissing);
  if (cursor.field.size() > kLocatorCapacity) return report(LocatorTooLong);
  station.Locator.Store(cursor.field);

  if (!CutCommaField(cursor)) return report(CommaMissing);
  const std::optional<double> type = MapNumberValue(cursor.field);
  if (!type) return report(TypeValueError);
  if (*type < 1 || *type > 3) return report(WrongTypeValue, cursor.field);
  station.StationType = static_cast<std::uint8_t>(std::trunc(*type));

  if (!CutCommaField(cursor)) return report(CommaMissing);
  if (cursor.field.empty()) {
    station.Frequency = 0;
  } else {
    const std::optional<double> frequency = MapNumberValue(cursor.field, kFrequencyScale);
    if (!frequency || !FitsIn<std::int32_t>(std::trunc(*frequency))) return report(FrequencyValueError);
    station.Frequency = static_cast<std::int32_t>(std::trunc(*frequency));
  }

  if (!CutCommaField(cursor)) return report(CommaMissing);
  if (cursor.field.empty()) {
    station.Radius = 0;
  } else {
    const std::optional<double> radius = MapNumberValue(cursor.field);
    if (!radius || !FitsIn<std::uint16_t>(std::trunc(*radius))) return report(RadiusValueError);
    station.Radius = static_cast<std::uint16_t>(std::trunc(*radius));
  }

  cursor.remaining = TrimmedBlanks(cursor.remaining);
  if (cursor.remaining.empty() || cursor.remaining.front() != '(') return report(OpenBracketMissing);
  cursor.remaining.remove_prefix(1);
  const long closing = Search(")", cursor.remaining);
  if (closing == 0) return report(CloseBracketMissing);
  CutField(cursor, closing);

  // The elements are read first and their stations looked up afterwards, so
  // that the lookups of one list can overlap in memory.
  std::vector<LinkElement>& elements = state.elements;
  ReadLinkElements(cursor.field, elements);
  for (const LinkElement& element : elements)
    if (!InvalidCallsign(element.callsign)) PrefetchStation(index, element.callsign);
  for (const LinkElement& element : elements) {
    LinkEntry& link = AppendLink(index, station);
    link.LinkType = element.linkType;
    if (InvalidCallsign(element.callsign)) return report(LinkCallsignInvalid, element.callsign);
    link.Station = &FindOrAddStation(index, element.callsign);
  }

  const long comma = Search(",", cursor.remaining);
  if (comma == 0) return report(CommaMissing);
  const std::string_view comment = TrimmedBlanks(cursor.remaining.substr(comma));
  if (comment.size() > kCommentCapacity) return report(CommentTooLong);
  station.Comment = KeepText(index.comments, comment);
}
