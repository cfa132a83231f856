/*
 * Turns the verdicts of JudgeLinksOf into error-list lines, station by station; mutual links and
 * links to a partner without an entry add none.
 */
#include "link_check.hpp"

#include "link_judgement.hpp"

void CheckLinkLists(const StationIndex& index, ErrorList& errors) {
  using enum ErrorCode;
  // Shared by all stations, as JudgeLinksOf clears it on each call.
  std::vector<LinkJudgement> judged;
  for (const StationRecord* station : StationsInOrder(index)) {
    errors.CurrentLine = station->LineNo;
    if (station->LineNo == 0) {
      WriteError(errors, NoEntry, station->Callsign.View(), "");
      continue;
    }
    JudgeLinksOf(*station, judged);
    for (const LinkJudgement& link : judged) {
      if (link.Verdict == LinkVerdict::OneSided)
        WriteError(errors, NotInLinkList, station->Callsign.View(), link.To->Callsign.View());
      else if (link.Verdict == LinkVerdict::Mistyped)
        WriteError(errors, WrongLinkType, station->Callsign.View(), link.To->Callsign.View());
    }
  }
}
