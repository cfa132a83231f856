/*
 * Judges a station's links by looking up each partner's first link back and passing both types to
 * JudgeLink.
 */
#include "link_judgement.hpp"

namespace {

const LinkEntry* FirstLinkTo(const StationRecord& from, const StationRecord* to) {
  for (const LinkEntry* link = from.LinkList; link; link = link->Next)
    if (link->Station == to) return link;
  return nullptr;
}

}  // namespace

LinkVerdict JudgeLink(char ownType, bool partnerHasEntry, std::optional<char> backType) {
  // Tested first, since a partner without a line also has no back type and would otherwise count
  // as OneSided.
  if (!partnerHasEntry) return LinkVerdict::PartnerHasNoEntry;
  if (!backType) return LinkVerdict::OneSided;
  return *backType == ownType ? LinkVerdict::Mutual : LinkVerdict::Mistyped;
}

void JudgeLinksOf(const StationRecord& station, std::vector<LinkJudgement>& judged) {
  judged.clear();
  for (const LinkEntry* link = station.LinkList; link; link = link->Next) {
    if (!link->Station) continue;
    const StationRecord& partner = *link->Station;
    const LinkEntry* back = partner.LineNo == 0 ? nullptr : FirstLinkTo(partner, &station);
    // The blank only fills BackType; the verdict gets nullopt, so a missing link back is never
    // compared as a type.
    judged.push_back(
        {&station, &partner, link->LinkType, back ? back->LinkType : ' ',
         JudgeLink(link->LinkType, partner.LineNo != 0, back ? std::optional<char>(back->LinkType) : std::nullopt)});
  }
}
