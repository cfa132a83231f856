#pragma once
// How each link entry of a station fares against its partner's link list:
// the one judgement behind the link check's reports and the network picture.
#include <cstdint>
#include <optional>
#include <vector>

#include "station_index.hpp"

enum class LinkVerdict : std::uint8_t {
  Mutual,             // the partner links back with the same type
  OneSided,           // the partner does not link back
  Mistyped,           // the partner's first link back has another type
  PartnerHasNoEntry,  // the partner has no line of its own
};

struct LinkJudgement {
  const StationRecord* From = nullptr;
  const StationRecord* To = nullptr;
  char FromType = ' ';  // the entry's own link-type mark
  char BackType = ' ';  // the mark of the partner's first link back, if any
  LinkVerdict Verdict = LinkVerdict::Mutual;
};

// The verdict on an entry of type `ownType`, given whether its partner has a
// line of its own and the type of the partner's first link back, if any.
LinkVerdict JudgeLink(char ownType, bool partnerHasEntry, std::optional<char> backType);

// The partner's first link back, in entries numbered side by side: the type
// of the first of the entries [first, end) whose partner (its number in
// `partners`) is `to`, if any. Inline: the link checks call it once an entry.
inline std::optional<char> FirstLinkBack(const std::uint32_t* partners, const char* types, std::uint32_t first,
                                         std::uint32_t end, std::uint32_t to) {
  for (std::uint32_t at = first; at < end; ++at)
    if (partners[at] == to) return types[at];
  return std::nullopt;
}

// Every entry of the station's link list in list order, each compared with
// the partner's first link back. Entries that name no station (left by a
// rejected callsign) are passed over. Replaces what `judged` held.
void JudgeLinksOf(const StationRecord& station, std::vector<LinkJudgement>& judged);
