/*
 * Files what a parsed line gave: number texts by line number, skipped lines as a list.
 */
#include "line_facts.hpp"

#include "upcase.hpp"

void NoteSoundLine(LineFacts& facts, std::int32_t line, const RecordParse& parse) {
  const auto at = static_cast<std::size_t>(line);
  // Line numbers may leap: if 7 follows 4, entries 5 and 6 stay empty.
  if (facts.NumbersOfLine.size() <= at) facts.NumbersOfLine.resize(at + 1);
  facts.NumbersOfLine[at] = {KeepText(facts.Texts, parse.FrequencyText), KeepText(facts.Texts, parse.RadiusText)};
}

void NoteSkippedLine(LineFacts& facts, std::int32_t line, const RecordParse& parse, std::string_view fault) {
  // Without a passed callsign there is no station to name.
  if (parse.Reached == RecordStage::Callsign) return;
  facts.Skipped.push_back({UpcasedText(parse.Callsign), line, std::string(fault)});
}
