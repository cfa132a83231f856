#pragma once
// What the picture tells of the map file's lines beyond their station
// records: the numbers as the line writes them (a record keeps them rounded
// to its units), and the faulty lines that were left out, by the station
// they would have given.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record_parser.hpp"
#include "text_arena.hpp"

struct WrittenNumbers {
  std::string_view Frequency;  // trimmed; empty for an empty field
  std::string_view Radius;
};

struct SkippedLine {
  std::string Callsign;  // upper-cased, as the station index keys it
  std::int32_t Line = 0;
  std::string Fault;  // the message of the line's last fault, in code page 437 as the line
};

struct LineFacts {
  std::vector<WrittenNumbers> NumbersOfLine;  // by line number; the sound lines' only
  std::vector<SkippedLine> Skipped;           // in line order
  TextArena Texts;
};

// Keeps the numbers of a sound line that was parsed into `parse`.
void NoteSoundLine(LineFacts& facts, std::int32_t line, const RecordParse& parse);

// Notes a faulty line whose callsign passed; other faulty lines name no station.
void NoteSkippedLine(LineFacts& facts, std::int32_t line, const RecordParse& parse, std::string_view fault);
