#include "map_repairs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link_repairs.hpp"

namespace {

// The text with the edits made, from the last one back.
std::string Applied(std::string text, const std::vector<MapEdit>& edits) {
  // Going backwards keeps the offsets of the edits still to be made valid, since a replacement of
  // another length moves only what lies behind it. This needs the edits in ascending order and
  // without overlap.
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit)
    text.replace(edit->Span.Start, edit->Span.End - edit->Span.Start, edit->Bytes);
  return text;
}

std::string VelfixWrites(const std::string& text, const RepairOptions& options) {
  std::string fixed = text;
  const RepairPlan plan = PlanRepairs(WorkPlan{}, text, options);
  // The changes are offsets into the original text as well, so they too are made from the last one
  // back.
  for (auto change = plan.Changes.rbegin(); change != plan.Changes.rend(); ++change)
    fixed.replace(change->Start, change->Length, change->Replacement);
  return fixed;
}

// A repair of one link fault is judged on the lines it concerns: each case
// has one link fault, and the repair offered for it must be velfix's on the
// whole text (add back, or drop with the matching option), or none where
// velfix leaves the link.
TEST(MapRepairs, ALinkFaultIsRepairedAsVelfixRepairsTheWholeText) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> Titles;  // of the repairs offered, in order
  };
  const Case cases[] = {
      {"a partner whose only line is faulty",
       "QQ1AB,JO31,1,1,1,(QQ2CD),\r\n"
       "QQ2CD,JO31ABC,1,1,1,(QQ1AB),\r\n",
       {}},
      {"a partner with a faulty line beside its sound one",
       "QQ1AB,JO31,1,1,1,(QQ2CD),\r\n"
       "QQ2CD,JO31,1,1,1,(),\r\n"
       "QQ9ZZ,JO31,1,1,1,(),\r\n"
       "QQ2CD,JO31ABC,1,1,1,(QQ1AB),\r\n",
       {}},
      {"a station of two lines that others stand between",
       "QQ1AB,JO31,1,1,1,(),\r\n"
       "QQ2CD,JO31,1,1,1,(),\r\n"
       "QQ3EF,JO31,1,1,1,(),\r\n"
       "QQ2CD,JO31,1,1,1,(QQ1AB),\r\n",
       {"Add the link back at QQ1AB's line", "Drop QQ1AB from this link list"}},
      {"a station of two lines whose callsign is the one a break line would take",
       "QQ1AB,JO31,1,1,1,(),\r\n"
       "ZZ0ZZ,JO31,1,1,1,(),\r\n"
       "QQ3EF,JO31,1,1,1,(),\r\n"
       "ZZ0ZZ,JO31,1,1,1,(QQ1AB),\r\n",
       {"Add the link back at QQ1AB's line", "Drop QQ1AB from this link list"}},
      {"a double entry behind a line whose callsign failed",
       "QQ1AB,JO31,1,1,1,(QQ2CD),\r\n"
       "QQ2CD,JO31,1,1,1,(),\r\n"
       "Q-Q,JO31,1,1,1,(),\r\n"
       "QQ2CD,JO31,1,1,1,(),\r\n",
       {"Add the link back at QQ2CD's line", "Drop QQ2CD from this link list"}},
      {"a link to a station without a line",
       "QQ1AB,JO31,1,1,1,(QQ2CD, QQ3EF),\r\n"
       "QQ3EF,JO31,1,1,1,(QQ1AB),\r\n",
       {"Drop QQ2CD, which has no line, from this station's links"}},
  };
  for (const Case& test : cases) {
    BlockText bytes;
    bytes.CutBytes = 16;  // blocks of a line or two
    SetBlockText(bytes, test.Text, WorkPlan{});
    const MapModel model = ReadMapModel(WorkPlan{}, test.Text, 0);
    const MapText map{&bytes, test.Text.size(), ModelLineCount(model)};
    const MapFindings findings = FindMapFaults(map, model);
    std::vector<const MapFinding*> links;
    for (const MapFinding& finding : findings.Findings)
      if (finding.Kind == FindingKind::OneSided || finding.Kind == FindingKind::NoEntry) links.push_back(&finding);
    ASSERT_EQ(links.size(), 1u) << test.Name;
    const std::vector<MapRepair> repairs = RepairsOf(map, findings, *links[0]);
    std::vector<std::string> titles;
    for (const MapRepair& repair : repairs) titles.push_back(repair.Title);
    EXPECT_EQ(titles, test.Titles) << test.Name;
    for (const MapRepair& repair : repairs) {
      RepairOptions options;
      options.DropOneSided = repair.Title.starts_with("Drop") && links[0]->Kind == FindingKind::OneSided;
      options.DropMissing = links[0]->Kind == FindingKind::NoEntry;
      EXPECT_EQ(Applied(test.Text, repair.Edits), VelfixWrites(test.Text, options))
          << test.Name << ": " << repair.Title;
    }
  }
}

}  // namespace
