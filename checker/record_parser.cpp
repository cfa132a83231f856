#include "record_parser.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "char_sets.hpp"
#include "map_number.hpp"
#include "trim_blanks.hpp"
#include "upcase.hpp"

namespace {

constexpr int kFrequencyScale = 3;  // frequencies are stored in thousandths

struct RecordCursor {
  std::string_view Remaining;
  std::string_view Field;
};

// Where `c` first stands in the text, or npos. Fields are a few characters
// long, and a plain loop finds them sooner than a call of a library search.
std::size_t FindChar(std::string_view text, char c) {
  for (std::size_t at = 0; at < text.size(); ++at)
    if (text[at] == c) return at;
  return std::string_view::npos;
}

// The field becomes the trimmed text before the separator at `position`; the
// remaining text loses everything up to and including the separator.
void CutField(RecordCursor& cursor, std::size_t position) {
  cursor.Field = TrimmedBlanks(cursor.Remaining.substr(0, position));
  cursor.Remaining.remove_prefix(position + 1);
}

// Cuts one of the first five fields; false when its ',' is missing or the
// field would be empty before trimming.
bool CutCommaField(RecordCursor& cursor) {
  const std::size_t comma = FindChar(cursor.Remaining, ',');
  if (comma == 0 || comma == std::string_view::npos) return false;
  CutField(cursor, comma);
  return true;
}

template <typename Integer>
bool FitsIn(double value) {
  return value >= static_cast<double>(std::numeric_limits<Integer>::min()) &&
         value <= static_cast<double>(std::numeric_limits<Integer>::max());
}

// Each character upper-cased where that makes it a callsign character, else 0.
const std::array<char, 256> kCallsignCharOf = [] {
  std::array<char, 256> upcased{};
  for (std::size_t code = 0; code < upcased.size(); ++code) {
    const char c = UpcaseChar(static_cast<char>(code));
    if (InSet(CheckCallsignChars, c)) upcased[code] = c;
  }
  return upcased;
}();

// The key of the upper-cased text, or nothing when the upper-cased text holds
// a character other than '0'-'9' and 'A'-'Z'.
std::optional<CallsignKey> UpcasedCallsignKey(std::string_view text) {
  CallsignKey key = 0;
  const std::size_t keyed = std::min(text.size(), kCallsignCapacity);
  for (std::size_t at = 0; at < keyed; ++at) {
    const char c = kCallsignCharOf[static_cast<unsigned char>(text[at])];
    if (c == 0) return std::nullopt;
    key = key << 8 | static_cast<unsigned char>(c);
  }
  for (std::size_t at = keyed; at < text.size(); ++at)
    if (kCallsignCharOf[static_cast<unsigned char>(text[at])] == 0) return std::nullopt;
  // Shifted in two steps: a shift by all 64 bits at once is not defined.
  return key << 4 * (kCallsignCapacity - keyed) << 4 * (kCallsignCapacity - keyed);
}

// How many callsign characters the text starts with; `key` becomes the key
// of their upper-cased text, as UpcasedCallsignKey gives it.
std::size_t KeyOfLeadingCallsign(std::string_view text, CallsignKey& key) {
  key = 0;
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    const char c = kCallsignCharOf[static_cast<unsigned char>(text[at])];
    if (c == 0) break;
    if (at < kCallsignCapacity) key = key << 8 | static_cast<unsigned char>(c);
  }
  const std::size_t keyed = std::min(at, kCallsignCapacity);
  key = key << 4 * (kCallsignCapacity - keyed) << 4 * (kCallsignCapacity - keyed);
  return at;
}

// `span` is the part of the line at fault: where a missing piece was looked
// for, or the field whose content is wrong.
bool Fail(RecordParse& parse, ErrorCode code, std::string_view span, std::string_view text = "") {
  parse.Faulty = true;
  parse.Fault = code;
  parse.FaultText = text;
  parse.FaultSpan = span;
  return false;
}

// Reads the list's first element when it is the common kind: callsign
// characters only, perhaps followed by a link-type mark, with no blank, in a
// single pass over it. False, with nothing read, for any other element.
bool ReadPlainLinkElement(std::string_view& list, RecordParse& parse) {
  CallsignKey key = 0;
  std::size_t at = KeyOfLeadingCallsign(list, key);
  char linkType = 0;
  if (at < list.size() && list[at] != ',') {
    if (!InSet(LinkTypeChars, list[at]) || (at + 1 < list.size() && list[at + 1] != ',')) return false;
    linkType = list[at++];
  }
  LinkKey& link = parse.Links.emplace_back();
  if (linkType != 0) link.LinkType = linkType;
  link.Key = key;
  if (parse.LinkTexts) parse.LinkTexts->push_back(list.substr(0, at));
  list.remove_prefix(std::min(at + 1, list.size()));
  return true;
}

// Each element ends at a ',' or at the end of the list; an empty element
// ends the list. An element is trimmed and upper-cased, and a last character
// that is a link-type mark becomes its type.
bool ReadLinkList(std::string_view list, RecordParse& parse) {
  while (!list.empty() && list.front() != ',') {
    if (ReadPlainLinkElement(list, parse)) continue;
    const std::size_t comma = std::min(FindChar(list, ','), list.size());
    std::string_view callsign = TrimmedBlanks(list.substr(0, comma));
    list.remove_prefix(std::min(comma + 1, list.size()));
    LinkKey& link = parse.Links.emplace_back();
    const std::string_view element = callsign;
    if (parse.LinkTexts) parse.LinkTexts->push_back(element);
    if (!callsign.empty() && InSet(LinkTypeChars, callsign.back())) {
      link.LinkType = callsign.back();
      callsign.remove_suffix(1);
    }
    const std::optional<CallsignKey> key = UpcasedCallsignKey(callsign);
    if (!key) return Fail(parse, ErrorCode::LinkCallsignInvalid, element, UpcasedText(callsign));
    link.Key = *key;
  }
  return true;
}

bool ReadFields(std::string_view line, RecordParse& parse) {
  using enum ErrorCode;
  RecordCursor cursor{line, {}};

  // Nearly every callsign is callsign characters right up to the comma.
  CallsignKey leadingKey = 0;
  const std::size_t leading = KeyOfLeadingCallsign(line, leadingKey);
  if (leading > 0 && leading < line.size() && line[leading] == ',') {
    parse.Callsign = line.substr(0, leading);
    parse.Key = leadingKey;
    cursor.Remaining.remove_prefix(leading + 1);
  } else {
    if (!CutCommaField(cursor)) return Fail(parse, CommaMissing, cursor.Remaining);
    const std::optional<CallsignKey> key = UpcasedCallsignKey(cursor.Field);
    if (!key) return Fail(parse, CallsignInvalid, cursor.Field, UpcasedText(cursor.Field));
    parse.Callsign = cursor.Field;
    parse.Key = *key;
  }
  parse.Reached = RecordStage::Locator;

  if (!CutCommaField(cursor)) return Fail(parse, CommaMissing, cursor.Remaining);
  if (cursor.Field.size() > kLocatorCapacity) return Fail(parse, LocatorTooLong, cursor.Field);
  parse.Locator = cursor.Field;
  parse.Reached = RecordStage::StationType;

  if (!CutCommaField(cursor)) return Fail(parse, CommaMissing, cursor.Remaining);
  if (cursor.Field.size() == 1 && cursor.Field[0] >= '1' && cursor.Field[0] <= '3') {
    parse.StationType = static_cast<std::uint8_t>(cursor.Field[0] - '0');  // nearly every line's type
  } else {
    const std::optional<double> type = MapNumberValue(cursor.Field);
    if (!type) return Fail(parse, TypeValueError, cursor.Field);
    if (*type < 1 || *type > 3) return Fail(parse, WrongTypeValue, cursor.Field, cursor.Field);
    parse.StationType = static_cast<std::uint8_t>(std::trunc(*type));
  }
  parse.TypeText = cursor.Field;
  parse.Reached = RecordStage::Frequency;

  if (!CutCommaField(cursor)) return Fail(parse, CommaMissing, cursor.Remaining);
  if (!cursor.Field.empty()) {
    const std::optional<double> frequency = MapNumberValue(cursor.Field, kFrequencyScale);
    if (!frequency || !FitsIn<std::int32_t>(std::trunc(*frequency)))
      return Fail(parse, FrequencyValueError, cursor.Field);
    parse.Frequency = static_cast<std::int32_t>(std::trunc(*frequency));
  }
  parse.FrequencyText = cursor.Field;
  parse.Reached = RecordStage::Radius;

  if (!CutCommaField(cursor)) return Fail(parse, CommaMissing, cursor.Remaining);
  if (!cursor.Field.empty()) {
    const std::optional<double> radius = MapNumberValue(cursor.Field);
    if (!radius || !FitsIn<std::uint16_t>(std::trunc(*radius))) return Fail(parse, RadiusValueError, cursor.Field);
    parse.Radius = static_cast<std::uint16_t>(std::trunc(*radius));
  }
  parse.RadiusText = cursor.Field;
  parse.Reached = RecordStage::LinkList;

  cursor.Remaining = TrimmedBlanks(cursor.Remaining);
  if (cursor.Remaining.empty() || cursor.Remaining.front() != '(')
    return Fail(parse, OpenBracketMissing, cursor.Remaining);
  const std::string_view fromBracket = cursor.Remaining;
  cursor.Remaining.remove_prefix(1);
  // The list runs some dozens of characters: a library search finds its end sooner.
  const std::size_t closing = cursor.Remaining.find(')');
  if (closing == std::string_view::npos) return Fail(parse, CloseBracketMissing, fromBracket);
  CutField(cursor, closing);
  if (!ReadLinkList(cursor.Field, parse)) return false;
  parse.Reached = RecordStage::Comment;

  const std::size_t comma = FindChar(cursor.Remaining, ',');
  if (comma == std::string_view::npos) return Fail(parse, CommaMissing, cursor.Remaining);
  const std::string_view comment = TrimmedBlanks(cursor.Remaining.substr(comma + 1));
  if (comment.size() > kCommentCapacity) return Fail(parse, CommentTooLong, comment);
  parse.Comment = comment;
  parse.Reached = RecordStage::Whole;
  return true;
}

}  // namespace

void ReadRecord(std::string_view line, RecordParse& parse) {
  parse.Reached = RecordStage::Callsign;
  parse.Faulty = false;
  parse.FaultText.clear();
  parse.FaultSpan = {};
  if (parse.LinkTexts) parse.LinkTexts->clear();
  parse.Frequency = 0;
  parse.Radius = 0;
  parse.TypeText = {};
  parse.FrequencyText = {};
  parse.RadiusText = {};
  parse.Links.clear();
  ReadFields(line, parse);
}

void ParseRecord(std::string_view line, ParserState& state, StationIndex& index, ErrorList& errors) {
  using enum ErrorCode;
  RecordParse& parse = state.Parse;
  ReadRecord(line, parse);
  std::array<char, kCallsignCapacity> chars{};
  if (parse.Reached > RecordStage::Callsign) {
    StationRecord& station = FindOrAddStation(index, CallsignOfKey(parse.Key, chars));
    if (CheckDoubleEntry(state.PreviousKey, true, parse.Key))
      WriteError(errors, DoubleEntry, UpcasedText(parse.Callsign), "");
    station.LineNo = errors.CurrentLine;
    if (parse.Reached > RecordStage::Locator) station.Locator.Store(parse.Locator);
    if (parse.Reached > RecordStage::StationType) station.StationType = parse.StationType;
    if (parse.Reached > RecordStage::Frequency) station.Frequency = parse.Frequency;
    if (parse.Reached > RecordStage::Radius) station.Radius = parse.Radius;
    // The entries are looked up after they were all read, so that the
    // lookups of one list can overlap in memory.
    const bool lastRejected = parse.Faulty && parse.Fault == LinkCallsignInvalid;
    const std::size_t usable = parse.Links.size() - (lastRejected ? 1 : 0);
    for (std::size_t at = 0; at < usable; ++at) PrefetchStation(index, CallsignOfKey(parse.Links[at].Key, chars));
    for (std::size_t at = 0; at < parse.Links.size(); ++at) {
      LinkEntry& link = AppendLink(index, station);
      link.LinkType = parse.Links[at].LinkType;
      if (at < usable) link.Station = &FindOrAddStation(index, CallsignOfKey(parse.Links[at].Key, chars));
    }
    if (parse.Reached > RecordStage::Comment) station.Comment = KeepText(index.Comments, parse.Comment);
  }
  if (parse.Faulty) WriteError(errors, parse.Fault, parse.FaultText, "");
}
