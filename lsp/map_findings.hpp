#pragma once
// What the editor is told about a map text: every fault that velcheck's
// record parser reports, in its words, and the link faults among the sound
// lines, judged as velcheck's link check judges them, each on the part of
// the line it concerns. Unlike velcheck, the links are judged even while
// some lines are faulty (as velfix and velmap judge them, from the sound
// lines alone), and a link to a station whose only lines are faulty says so.
// The header block's lines are never judged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link_judgement.hpp"
#include "map_model.hpp"
#include "map_text.hpp"
#include "text_lines.hpp"
#include "work_blocks.hpp"

struct MapSpan {
  std::size_t Start = 0;  // byte offsets in the text
  std::size_t End = 0;
};

enum class FindingKind { Record, DoubleEntry, OneSided, Mistyped, NoEntry };

inline constexpr std::size_t kPartBreak = SIZE_MAX;

struct MapFinding {
  FindingKind Kind = FindingKind::Record;
  std::size_t Line = 0;  // velcheck's line, counted from 0 (a link fault: its station's last sound line)
  MapSpan Span;          // the field at fault, or the link's entry
  // What the editor marks: Span, unless the entry stands on another line of
  // its station than velcheck's, where it is the callsign of velcheck's line.
  MapSpan Shown;
  std::string Message;
  std::optional<MapSpan> Related;  // the partner's line or entry, or the faulty line of a station
  std::string RelatedMessage;
  // Links: the lines of the station and of its partner (OneSided), or of the
  // station, of every partner and of the callsign without a sound line
  // (NoEntry), faulty lines and double entries included, in order, with
  // kPartBreak where a line whose callsign passed stands between two of them.
  std::vector<std::size_t> Lines;
  std::vector<std::size_t> StationLines;  // NoEntry: the station's own sound lines
  char OtherMark = ' ';                   // Mistyped: the mark of the partner's first link back
  std::uint64_t PartnerKey = 0;           // NoEntry: the key of the station without a line
};

// An entry of a sound line's link list.
struct MapEntry {
  MapSpan Span;          // its text, mark included
  std::string Callsign;  // the station it names: its first 8 characters, upper-cased
  char Mark = ' ';
  std::uint32_t Index = 0;  // among the model's entries
  LinkVerdict Verdict = LinkVerdict::Mutual;
};

// A body line whose callsign passed, sound or faulty: what the editor finds
// its way by. The fields of a faulty line are those read before its fault.
struct StationLine {
  std::size_t Line = 0;
  std::string Callsign;  // the station's: the first 8 characters, upper-cased
  MapSpan CallsignSpan;  // as written
  bool Sound = false;
  MapSpan Locator, Type, Frequency, Radius;  // as written
  std::vector<MapEntry> Entries;             // of a sound line
};

struct MapFindings {
  MapText Map;                       // and its lines, the model's
  std::vector<MapFinding> Findings;  // in line order
};

// `model` is the model of the map text, which the findings refer to.
MapFindings FindMapFaults(const MapText& text, const MapModel& model);

// The station line that a line of the text is (counted in the whole text),
// read on its own, its entries' verdicts the model's: navigation asks for a
// few lines, and every line's would cost many times the file. None for a
// header line or a body line whose callsign failed.
std::optional<StationLine> ReadStationLine(const MapText& text, const MapModel& model, std::size_t line);

// Where a part of a line's bytes (which start at `lineStart`) stands in the text.
MapSpan SpanOf(std::size_t lineStart, std::string_view line, std::string_view part);

// The text before the first character 26, where reading a map file ends.
std::string_view MapTextPart(std::string_view bytes);
