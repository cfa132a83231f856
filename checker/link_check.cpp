#include "link_check.hpp"

namespace {

const LinkEntry* FirstLinkTo(const StationRecord& from, const StationRecord* to) {
  for (const LinkEntry* link = from.LinkList; link; link = link->Next)
    if (link->Station == to) return link;
  return nullptr;
}

}  // namespace

void CheckLinkLists(const StationIndex& index, ErrorList& errors) {
  using namespace ErrorCodes;
  for (const StationRecord* station : StationsInOrder(index)) {
    errors.CurrentLine = station->LineNo;
    if (station->LineNo == 0) {
      WriteError(errors, NoEntry, station->Callsign.View(), "");
      continue;
    }
    for (const LinkEntry* link = station->LinkList; link; link = link->Next) {
      const StationRecord& partner = *link->Station;
      if (partner.LineNo == 0) continue;  // reported once, at its own place
      const LinkEntry* back = FirstLinkTo(partner, station);
      if (!back)
        WriteError(errors, NotInLinkList, station->Callsign.View(), partner.Callsign.View());
      else if (back->LinkType != link->LinkType)
        WriteError(errors, WrongLinkType, station->Callsign.View(), partner.Callsign.View());
    }
  }
}
