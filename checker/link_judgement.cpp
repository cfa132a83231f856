#include "link_judgement.hpp"

namespace {

const LinkEntry* FirstLinkTo(const StationRecord& from, const StationRecord* to) {
  for (const LinkEntry* link = from.LinkList; link; link = link->Next)
    if (link->Station == to) return link;
  return nullptr;
}

LinkVerdict VerdictOf(const LinkEntry& link, const LinkEntry* back, const StationRecord& partner) {
  if (partner.LineNo == 0) return LinkVerdict::PartnerHasNoEntry;
  if (!back) return LinkVerdict::OneSided;
  return back->LinkType == link.LinkType ? LinkVerdict::Mutual : LinkVerdict::Mistyped;
}

}  // namespace

void JudgeLinksOf(const StationRecord& station, std::vector<LinkJudgement>& judged) {
  judged.clear();
  for (const LinkEntry* link = station.LinkList; link; link = link->Next) {
    if (!link->Station) continue;
    const StationRecord& partner = *link->Station;
    const LinkEntry* back = partner.LineNo == 0 ? nullptr : FirstLinkTo(partner, &station);
    judged.push_back({&station, &partner, link->LinkType, back ? back->LinkType : ' ',
                      VerdictOf(*link, back, partner)});
  }
}
