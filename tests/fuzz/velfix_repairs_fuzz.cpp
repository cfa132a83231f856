// velfix's repairs of an arbitrary map text (the first byte chooses
// --drop-one-sided and --drop-missing): every change lies inside the link
// list of a sound line, no line grows past 255 characters, a second run on
// the repaired text repairs nothing and finds the same faulty lines, and tiny
// blocks on several workers plan the same repairs as one block.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bounded_string.hpp"
#include "byte_changes.hpp"
#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "link_list_edit.hpp"
#include "link_repairs.hpp"
#include "map_records.hpp"
#include "work_blocks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t settings = input.Byte();
  RepairOptions options;
  options.DropOneSided = settings & 1;
  options.DropMissing = settings & 2;
  std::string text = input.Rest();
  text = text.substr(0, text.find('\x1a'));

  const WorkPlan onePlan{1, 1 << 20};
  const RepairPlan repairs = PlanRepairs(onePlan, text, options);
  const MapRecords records = ReadMapRecords(onePlan, text);

  std::size_t line = 0;
  for (const ByteChange& change : repairs.Changes) {
    while (line < records.Lines.size() && records.Lines[line].Start + records.Lines[line].Length < change.Start) ++line;
    FUZZ_CHECK(line < records.Lines.size() && records.Sound[line]);
    const LineSpan& span = records.Lines[line];
    const std::string_view original = std::string_view(text).substr(span.Start, span.Length);
    const LinkListPlace list = FindLinkList(original);
    FUZZ_CHECK(change.Start > span.Start + list.Open);
    FUZZ_CHECK(change.Start + change.Length <= span.Start + list.Close);
    FUZZ_CHECK(span.Length + change.Replacement.size() - change.Length <= kLineCapacity);
  }

  const std::string repaired = Changed(text, repairs.Changes);
  const RepairPlan again = PlanRepairs(onePlan, repaired, options);
  FUZZ_CHECK(again.Changes.empty());
  FUZZ_CHECK(again.Counts.Repairs() == 0);
  FUZZ_CHECK(again.Faults == repairs.Faults);

  const RepairPlan tiny = PlanRepairs({4, 1}, text, options);
  FUZZ_CHECK(tiny.Changes == repairs.Changes);
  FUZZ_CHECK(tiny.Notes == repairs.Notes);
  FUZZ_CHECK(tiny.Faults == repairs.Faults);
  return 0;
}
