#include "line_facts.hpp"

#include "upcase.hpp"

void NoteSoundLine(LineFacts& facts, std::int32_t line, const RecordParse& parse) {
  const auto at = static_cast<std::size_t>(line);
  if (facts.numbersOfLine.size() <= at) facts.numbersOfLine.resize(at + 1);
  facts.numbersOfLine[at] = {KeepText(facts.texts, parse.FrequencyText), KeepText(facts.texts, parse.RadiusText)};
}

void NoteSkippedLine(LineFacts& facts, std::int32_t line, const RecordParse& parse, std::string_view fault) {
  if (parse.Reached == RecordStage::Callsign) return;
  facts.skipped.push_back({UpcasedText(parse.Callsign), line, std::string(fault)});
}
